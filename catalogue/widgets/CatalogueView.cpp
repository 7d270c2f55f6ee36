/*
 * Shows a catalogue file read-only in a dialog. CatalogueView opens a CatalogueReader on the path
 * and fills the category tree, the general settings tab and the splash tab. It then creates a
 * StoredPictureDecoder, whose results are posted back onto the view's thread through
 * pictureArrived. Choosing a category hands that category's rowids to CatalogueCardModel, which
 * reads each model lazily through the shared reader into a bounded cache and asks the decoder for
 * a card's picture the first time that card's picture role is read. CatalogueCardDelegate paints
 * each fixed-size card from those roles and keeps its laid-out text per rowid. release detaches
 * the model, ends the decoder and closes the reader, in that order.
 */
#include "CatalogueView.h"

#include "catalogue/CatalogueDatabase.h"
#include "catalogue/FinishingSteps.h"
#include "catalogue/StoredPictureDecoder.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStaticText>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace brevant {

namespace {

// The context is the same one every QT_TRANSLATE_NOOP in this file names, so the strings collected
// from those marks are the ones looked up here.
QString tx(const char* text) { return QCoreApplication::translate("brevant::CatalogueView", text); }

// Decoded pictures kept for scrolling back: about 100 KB each at the card's size.
constexpr int kPictureCacheKb = 48 * 1024;
// Read models are inserted at the default cost of 1, so this keeps up to 4096 of them. The picture
// cache is counted in KB instead: 49,152 KB, which at 94 KB for a 180 × 135 picture of four bytes
// a pixel holds about 520 pictures.
constexpr int kCardCache = 4096;
// Keys of the pictures that are not a model's.
constexpr qint64 kLogoKey = -1;
// Splash screen i of 0 to 3 uses kSplashKey - i, so keys -10 to -13; pictureArrived tells these
// apart from the logo at -1 and from model rowids, which it takes to be 0 or above.
constexpr qint64 kSplashKey = -10;

// Fixed card size returned by the delegate's sizeHint; after the 3-pixel inset in paint, a card is
// drawn 198 × 276.
constexpr int kCardWidth = 204;
constexpr int kCardHeight = 282;
constexpr int kCardMargin = 8;

// No value gives an em dash. Otherwise the locale's number with two decimals is followed by the
// symbol and by the code in brackets, each only when set: 1234.5 with "$" and "USD" in an English
// locale gives "1,234.50 $ (USD)".
QString priceText(const CataloguePrice& price) {
    if (!price.value) return QStringLiteral("—");
    QString text = QLocale().toString(*price.value, 'f', 2);
    if (!price.symbol.isEmpty()) text += QLatin1Char(' ') + price.symbol;
    if (!price.currencyCode.isEmpty()) text += QStringLiteral(" (") + price.currencyCode + QLatin1Char(')');
    return text;
}

/// The card's lines under its picture, the first one the model code.
QStringList cardLines(const CatalogueModel& m) {
    QStringList lines;
    lines << m.articolo;
    // Empty ids still keep their separators, so the line shows where a value is missing.
    lines << QStringList{m.metalId, m.titolo, m.colourId}.join(QStringLiteral(" · "));
    lines << m.description;
    lines << tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Metal: %1")).arg(m.metal);
    // The three stored prices are numbered 1 to 3 for the reader, so cardLines always yields eight
    // lines, and the delegate cuts them to what fits.
    for (int i = 0; i < 3; ++i)
        lines << tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Price %1: %2")).arg(i + 1).arg(priceText(m.prices[i]));
    lines << tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Cost: %1")).arg(priceText(m.cost));
    return lines;
}

} // namespace

// ------------------------------------------------------------------ cards

CatalogueCardModel::CatalogueCardModel(CatalogueReader& reader, QObject* parent)
    : QAbstractListModel(parent), m_reader(reader), m_models(kCardCache), m_pictures(kPictureCacheKb) {}

// Forgetting pending requests lets a card shown again after a category change ask the decoder
// anew; read models and decoded pictures stay cached, since both are keyed by rowid.
void CatalogueCardModel::setModels(std::vector<qint64> rowids) {
    beginResetModel();
    m_rowids = std::move(rowids);
    m_waiting.clear();
    endResetModel();
}

void CatalogueCardModel::pictureDecoded(qint64 rowid, const QImage& image) {
    // The cost is the image's size in KB with a floor of 1, so a null image, which marks a model
    // that has no picture, still counts as 1 KB.
    m_waiting.remove(rowid);
    // A model without a picture is remembered too: it is not asked for again.
    m_pictures.insert(rowid, new QImage(image), qMax<int>(1, int(image.sizeInBytes() / 1024)));
    // The rowids come in ascending order.
    const auto it = std::lower_bound(m_rowids.begin(), m_rowids.end(), rowid);
    // A rowid missing from the current list means the picture belongs to an earlier category: it
    // stays cached, but no row is repainted.
    if (it == m_rowids.end() || *it != rowid) return;
    const QModelIndex at = index(int(it - m_rowids.begin()));
    // The view reads PictureRole again and now finds the image in the cache.
    emit dataChanged(at, at, {PictureRole, PictureWaitingRole});
}

// Returns the cached model, or reads it through the shared reader. A closed reader or an SqlError
// gives null and caches nothing, so the next call tries the read again. The cache owns the
// returned object, so the pointer lasts only until a later insert evicts that entry.
const CatalogueModel* CatalogueCardModel::modelAt(int row) const {
    if (row < 0 || size_t(row) >= m_rowids.size()) return nullptr;
    const qint64 rowid = m_rowids[size_t(row)];
    if (const CatalogueModel* cached = m_models.object(rowid)) return cached;
    std::optional<CatalogueModel> model;
    try {
        if (m_reader.isOpen()) model = m_reader.model(rowid);
    } catch (const SqlError&) {
    }
    if (!model) return nullptr;
    auto* kept = new CatalogueModel(std::move(*model));
    m_models.insert(rowid, kept);
    return kept;
}

// Text roles come from the stored model; the picture roles come from the picture cache or start a
// decode.
QVariant CatalogueCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_rowids.size()) return {};
    const qint64 rowid = m_rowids[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        const CatalogueModel* m = modelAt(index.row());
        return m ? cardLines(*m).join(QLatin1Char('\n')) : tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "(cannot be read)"));
    }
    case Qt::ToolTipRole: {
        const CatalogueModel* m = modelAt(index.row());
        return m ? m->description : QString();
    }
    case RowidRole: return rowid;
    case PictureRole:
    // Both picture roles share one path, so a miss asks the decoder only once. A cached image
    // gives that image and waiting false. No model, no stored picture bytes or no decoder give a
    // null image and waiting false. Otherwise the picture is requested at pictureBox size, keyed
    // by the rowid, and the roles answer a null image and waiting true until pictureDecoded runs.
    case PictureWaitingRole: {
        if (const QImage* image = m_pictures.object(rowid)) return role == PictureRole ? QVariant(*image) : QVariant(false);
        const CatalogueModel* m = modelAt(index.row());
        if (!m || m->pictureBytes == 0 || !m_decoder) return role == PictureRole ? QVariant(QImage()) : QVariant(false);
        // data runs on every repaint, so the waiting set keeps a card from queuing the same
        // picture twice.
        if (!m_waiting.contains(rowid)) {
            m_waiting.insert(rowid);
            m_decoder->request({rowid, StoredPictureDecoder::Source::Model, rowid, QString(), pictureBox()});
        }
        return role == PictureRole ? QVariant(QImage()) : QVariant(true);
    }
    default: return {};
    }
}

// A card's text laid out once for one font; paint rebuilds it when the option's font differs.
struct CatalogueCardDelegate::Lines {
    QFont font;
    QList<QStaticText> lines;
};

// A few screens of cards: enough for scrolling back and forth.
CatalogueCardDelegate::CatalogueCardDelegate(QObject* parent) : QStyledItemDelegate(parent), m_lines(512) {}

// Draws a rounded card inset by 3 pixels, with the picture centred in its top area, the text lines
// below and a dotted inner frame when focused. The painter state is saved and restored around all
// of it.
void CatalogueCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect card = option.rect.adjusted(3, 3, -3, -3);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    painter->setPen(selected ? QPen(pal.color(QPalette::Highlight), 2) : QPen(pal.color(QPalette::Mid)));
    painter->setBrush(pal.color(QPalette::Base));
    painter->drawRoundedRect(card, 4, 4);

    const QSize box = CatalogueCardModel::pictureBox();
    // The picture area is pictureBox in size, centred across the card and 8 pixels below its top:
    // in a 198-pixel card the 180-pixel box starts 9 pixels in.
    const QRect pictureArea(card.left() + (card.width() - box.width()) / 2, card.top() + kCardMargin, box.width(),
                            box.height());
    const QImage image = index.data(CatalogueCardModel::PictureRole).value<QImage>();
    if (!image.isNull()) {
        // The image is scaled down to fit the box, keeping its shape, and never scaled up: 360 ×
        // 180 shows as 180 × 90, while 90 × 60 stays 90 × 60.
        const QSize shown = image.size().scaled(box, Qt::KeepAspectRatio).boundedTo(image.size());
        const QRect target(pictureArea.center() - QPoint(shown.width() / 2, shown.height() / 2), shown);
        painter->drawImage(target, image);
    } else {
        painter->setPen(pal.color(QPalette::PlaceholderText));
        painter->drawRect(pictureArea.adjusted(0, 0, -1, -1));
        // An ellipsis means the decode is still pending; otherwise the card has no picture to
        // show.
        const bool waiting = index.data(CatalogueCardModel::PictureWaitingRole).toBool();
        painter->drawText(pictureArea, Qt::AlignCenter,
                          waiting ? tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "..."))
                                  : tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "no picture")));
    }

    // The text runs from 8 pixels below the picture to the card's bottom: with the fixed card size
    // that is 182 pixels wide and 125 high.
    const QRect textArea(card.left() + kCardMargin, pictureArea.bottom() + kCardMargin, card.width() - 2 * kCardMargin,
                         card.bottom() - pictureArea.bottom() - kCardMargin);
    QFont bold = option.font;
    bold.setBold(true);
    const qint64 rowid = index.data(CatalogueCardModel::RowidRole).toLongLong();
    // Cached by rowid and bounded at 512 entries. The card width never changes, so only a font
    // change makes the elided lines unusable.
    Lines* lines = m_lines.object(rowid);
    if (!lines || lines->font != option.font) {
        lines = new Lines;
        lines->font = option.font;
        const QStringList texts = index.data(Qt::DisplayRole).toString().split(QLatin1Char('\n'));
        int height = 0;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QFontMetrics fm(i == 0 ? bold : option.font);
            // Lines are added while their total height fits the area with one pixel to spare. With
            // a 16-pixel line height, seven lines take 112 pixels and an eighth would need 128, so
            // the last of the eight card lines is left off.
            if (height + fm.height() > textArea.height() + 1) break;
            // Each line is cut to the area's width with an ellipsis. It is then prepared with the
            // same font paint later selects for it, bold for the first line.
            QStaticText line(fm.elidedText(texts[i], Qt::ElideRight, textArea.width()));
            line.setTextFormat(Qt::PlainText);
            line.prepare(QTransform(), i == 0 ? bold : option.font);
            lines->lines.push_back(std::move(line));
            height += fm.height();
        }
        // The cache takes ownership and may delete older entries to stay within its bound.
        m_lines.insert(rowid, lines);
    }
    int y = textArea.top();
    for (qsizetype i = 0; i < lines->lines.size(); ++i) {
        const QFont& font = i == 0 ? bold : option.font;
        painter->setFont(font);
        painter->setPen(pal.color(i == 0 ? QPalette::Text : QPalette::WindowText));
        painter->drawStaticText(textArea.left(), y, lines->lines[i]);
        // Advances by the same metric used when the lines were fitted, so the drawn lines stay
        // inside the text area.
        y += QFontMetrics(font).height();
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(pal.color(QPalette::Highlight), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.adjusted(2, 2, -2, -2), 3, 3);
    }
    painter->restore();
}

// Every card gets the same size, which the view's uniform item sizes rely on.
QSize CatalogueCardDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kCardWidth, kCardHeight};
}

// ------------------------------------------------------------------ the view

CatalogueView::CatalogueView(QString path, QWidget* parent) : QDialog(parent), m_path(std::move(path)) {
    // Builds three tabs under a summary label: the models (category tree beside the card list),
    // the general settings with the logo, and the four splash screens. Nothing is read until open
    // is called.
    setObjectName(QStringLiteral("catalogueView"));
    setWindowTitle(tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Inside the catalogue - %1"))
                       .arg(QFileInfo(m_path).fileName()));
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);

    m_tabs = new QTabWidget(this);
    auto* models = new QSplitter(Qt::Horizontal, m_tabs);
    m_categories = new QTreeWidget(models);
    m_categories->setObjectName(QStringLiteral("categories"));
    m_categories->setRootIsDecorated(false);
    m_categories->setUniformRowHeights(true);
    m_categories->setHeaderLabels({tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Family")),
                                   tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Group")),
                                   tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Subgroup")),
                                   tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Models"))});
    // The card model holds a reference to m_reader, which the view owns and closes only in
    // release.
    m_cardModel = new CatalogueCardModel(m_reader, this);
    m_cards = new QListView(models);
    m_cards->setObjectName(QStringLiteral("cards"));
    m_cards->setViewMode(QListView::ListMode);
    // List mode flowing left to right with wrapping lays the cards out as a grid that reflows when
    // the view is resized.
    m_cards->setFlow(QListView::LeftToRight);
    m_cards->setWrapping(true);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setMovement(QListView::Static);
    // Every card has the same size: the view places 100,000 of them without asking each.
    m_cards->setUniformItemSizes(true);
    m_cards->setSelectionMode(QAbstractItemView::SingleSelection);
    m_cards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_cards->verticalScrollBar()->setSingleStep(24);
    m_cards->setItemDelegate(new CatalogueCardDelegate(m_cards));
    m_cards->setModel(m_cardModel);
    models->addWidget(m_categories);
    models->addWidget(m_cards);
    models->setStretchFactor(0, 0);
    models->setStretchFactor(1, 1);
    models->setSizes({420, 680});
    m_tabs->addTab(models, tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "&Models")));

    auto* general = new QWidget(m_tabs);
    auto* gl = new QVBoxLayout(general);
    m_logo = new QLabel(general);
    m_logo->setObjectName(QStringLiteral("logo"));
    m_logo->setMinimumSize(200, 120);
    m_logo->setAlignment(Qt::AlignCenter);
    m_general = new QLabel(general);
    m_general->setObjectName(QStringLiteral("generalSettings"));
    m_general->setTextFormat(Qt::PlainText);
    m_general->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_general->setFocusPolicy(Qt::StrongFocus);
    m_general->setWordWrap(true);
    gl->addWidget(m_logo);
    gl->addWidget(m_general);
    gl->addStretch(1);
    m_tabs->addTab(general, tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "&General settings")));

    auto* splash = new QWidget(m_tabs);
    auto* sl = new QGridLayout(splash);
    // Four columns, each with a picture above its caption; fillSplashScreens and pictureArrived
    // index both vectors by the same column number.
    for (int i = 0; i < 4; ++i) {
        auto* caption = new QLabel(splash);
        caption->setObjectName(QStringLiteral("splashCaption%1").arg(i + 1));
        caption->setAlignment(Qt::AlignCenter);
        caption->setWordWrap(true);
        auto* picture = new QLabel(splash);
        picture->setObjectName(QStringLiteral("splashPicture%1").arg(i + 1));
        picture->setAlignment(Qt::AlignCenter);
        picture->setMinimumSize(150, 200);
        sl->addWidget(picture, 0, i);
        sl->addWidget(caption, 1, i);
        m_splashPictures.push_back(picture);
        m_splashCaptions.push_back(caption);
    }
    // The empty third row takes the spare height, keeping pictures and captions at the top.
    sl->setRowStretch(2, 1);
    m_tabs->addTab(splash, tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "&Splash screens")));
    layout->addWidget(m_tabs, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Rows are top-level items, so an item's index is its row in m_categoryRows.
    connect(m_categories, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) chooseCategory(m_categories->indexOfTopLevelItem(item));
    });
    resize(1100, 720);
}

// release runs here while m_cardModel, a child, still exists, because QObject deletes children
// only after this body.
CatalogueView::~CatalogueView() { release(); }

// A reader that fails to open returns false with the reader's reason. A read error after that
// fills error, calls release and returns false. Only a complete read creates the decoder, so
// nothing is decoded from a catalogue that failed.
bool CatalogueView::open(QString* error) {
    if (!m_reader.open(m_path, error)) return false;
    CatalogueGeneral general;
    try {
        m_categoryRows = m_reader.categories();
        const qint64 models = m_reader.modelCount();
        const QLocale locale;
        m_summary->setText(tx(QT_TRANSLATE_NOOP("brevant::CatalogueView",
                                                 "%1\n%2 models in %3 categories, as the catalogue stores them."))
                               .arg(QDir::toNativeSeparators(QFileInfo(m_path).absoluteFilePath()),
                                    locale.toString(models), locale.toString(qint64(m_categoryRows.size()))));
        QList<QTreeWidgetItem*> items;
        items.reserve(m_categoryRows.size());
        // Shows the description, or the id when the description is empty.
        const auto named = [](const QString& description, const QString& id) {
            return description.isEmpty() ? id : description;
        };
        for (const CatalogueCategory& c : m_categoryRows) {
            auto* item = new QTreeWidgetItem(QStringList{named(c.family, c.familyId), named(c.group, c.groupId),
                                                         named(c.subgroup, c.subgroupId), locale.toString(c.counter)});
            item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        m_categories->addTopLevelItems(items);
        // The counts always in sight; long names are cut rather than pushing them out.
        m_categories->header()->setStretchLastSection(false);
        // Every column first fits its contents; the three name columns are then capped at 120
        // pixels, while the count column keeps its full width.
        for (int c = 0; c < 4; ++c) m_categories->resizeColumnToContents(c);
        for (int c = 0; c < 3; ++c) m_categories->setColumnWidth(c, qMin(m_categories->columnWidth(c), 120));
        general = m_reader.general();
        fillGeneral(general);
    } catch (const SqlError& e) {
        if (error) *error = e.message();
        release();
        return false;
    }
    // The callback only posts the result to this object. pictureArrived then runs on the view's
    // thread with the key, the scaled image and the size passed as original.
    m_decoder = std::make_unique<StoredPictureDecoder>(m_path, [this](qint64 key, const QImage& image, QSize original) {
        // Delivered on the decoder's thread, taken on the view's. The view stops its
        // decoder before it goes, and Qt drops what is still queued for it then.
        QMetaObject::invokeMethod(
            this, [this, key, image, original] { pictureArrived(key, image, original); }, Qt::QueuedConnection);
    });
    // The model gets the decoder before the first category is chosen below, so the first cards can
    // already ask for their pictures.
    m_cardModel->setDecoder(m_decoder.get());
    fillSplashScreens();
    // The logo is requested only when the catalogue stores one, at up to 360 × 180; otherwise
    // m_logo keeps the text fillGeneral set.
    if (general.logoBytes > 0)
        m_decoder->request({kLogoKey, StoredPictureDecoder::Source::Logo, 0, QString(), QSize(360, 180)});
    // Setting the current item emits currentItemChanged, which chooses the first category and
    // fills the cards.
    if (!m_categoryRows.empty()) m_categories->setCurrentItem(m_categories->topLevelItem(0));
    m_categories->setFocus();
    return true;
}

// Rows out of range are ignored. The decoder's model requests are cleared first, then the
// category's rowids are read. A closed reader or an SqlError yields an empty list and so an empty
// card view. The first card becomes current when there is one.
void CatalogueView::chooseCategory(int row) {
    if (row < 0 || size_t(row) >= m_categoryRows.size()) return;
    if (m_decoder) m_decoder->clearModels();
    std::vector<qint64> rowids;
    try {
        if (m_reader.isOpen()) rowids = m_reader.modelsOf(m_categoryRows[size_t(row)]);
    } catch (const SqlError&) {
    }
    m_cardModel->setModels(std::move(rowids));
    if (m_cardModel->rowCount() > 0) m_cards->setCurrentIndex(m_cardModel->index(0));
}

void CatalogueView::fillGeneral(const CatalogueGeneral& g) {
    // Without stored settings, the logo label is emptied and no fields are listed.
    if (!g.present) {
        m_general->setText(tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "The catalogue holds no general settings.")));
        m_logo->setText(QString());
        return;
    }
    QStringList lines;
    lines << tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Home page: %1")).arg(g.homePage);
    lines << tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Currency: %1")).arg(g.currency);
    lines << tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Version: %1.%2")).arg(g.version, g.subversion);
    // A logo of 1536 bytes, for instance, reads as 1.5 KB in the traditional format of 1024-byte
    // units.
    lines << tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "Logo: %1"))
                 .arg(g.logoBytes > 0 ? QLocale().formattedDataSize(g.logoBytes, 1, QLocale::DataSizeTraditionalFormat)
                                      : tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "none")));
    m_general->setText(lines.join(QLatin1Char('\n')));
    // The ellipsis stays until pictureArrived puts the decoded logo, or a text saying it cannot be
    // shown, in its place.
    m_logo->setText(g.logoBytes > 0 ? tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "..."))
                                    : tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "no logo")));
}

// Looks for the four splash files in the catalogue's folder and names each caption after its file.
// Each file that is present is requested at 150 × 200 with key kSplashKey - i, so the result finds
// its column again.
void CatalogueView::fillSplashScreens() {
    const char* const names[] = {kSplashLandscapeUpright, kSplashLandscapeUpsideDown, kSplashPortraitUpright,
                                 kSplashPortraitUpsideDown};
    const QDir folder = QFileInfo(m_path).absoluteDir();
    for (int i = 0; i < 4; ++i) {
        const QString file = folder.filePath(QLatin1String(names[i]));
        const bool present = QFileInfo(file).isFile();
        m_splashCaptions[size_t(i)]->setText(QLatin1String(names[i]));
        m_splashPictures[size_t(i)]->setText(present ? tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "..."))
                                                      : tx(QT_TRANSLATE_NOOP("brevant::CatalogueView",
                                                                             "not beside the catalogue")));
        // Without a decoder, the placeholder text stays.
        if (present && m_decoder)
            m_decoder->request({kSplashKey - i, StoredPictureDecoder::Source::File, 0, file, QSize(150, 200)});
    }
}

// Rowid keys go to the card model. Otherwise -1 maps to the logo and -10 to -13 map to splash
// columns 0 to 3 (key -12 gives column 2); any other key is ignored.
void CatalogueView::pictureArrived(qint64 key, const QImage& image, QSize original) {
    if (key >= 0) {
        m_cardModel->pictureDecoded(key, image);
        return;
    }
    QLabel* target = nullptr;
    QLabel* caption = nullptr;
    if (key == kLogoKey) target = m_logo;
    else if (key <= kSplashKey && key > kSplashKey - 4) {
        target = m_splashPictures[size_t(kSplashKey - key)];
        caption = m_splashCaptions[size_t(kSplashKey - key)];
    }
    if (!target) return;
    // A null image replaces the placeholder with an error text, and the caption keeps only the
    // file name.
    if (image.isNull()) {
        target->setText(tx(QT_TRANSLATE_NOOP("brevant::CatalogueView", "cannot be shown")));
        return;
    }
    target->setPixmap(QPixmap::fromImage(image));
    // The caption gains the stored size on a new line, e.g. the file name followed by "1024 ×
    // 768".
    if (caption) caption->setText(caption->text() + QStringLiteral("\n%1 × %2").arg(original.width()).arg(original.height()));
}

// The file is let go before the dialog finishes, whether it ends by Close, Esc or accept.
void CatalogueView::done(int result) {
    release();
    QDialog::done(result);
}

// Runs from done and again from the destructor. The model is detached first, so no data call
// reaches the decoder while it is being destroyed.
void CatalogueView::release() {
    // The decoder's thread holds the second connection: it ends first.
    m_cardModel->setDecoder(nullptr);
    m_decoder.reset();
    m_reader.close();
}

} // namespace brevant
