#pragma once
// A look inside a catalogue file, read-only: its categories with the model counts it
// holds, the models of the chosen category as cards (stored picture, key, description,
// metal, prices and currencies), the general settings and the four splash screens
// beside it. It shows what is stored, not how the tablet lays it out. The file is
// opened "mode=ro" and let go as soon as the view closes.
#include "catalogue/CatalogueReader.h"

#include <QAbstractListModel>
#include <QCache>
#include <QDialog>
#include <QImage>
#include <QSet>
#include <QStyledItemDelegate>
#include <memory>
#include <vector>

class QLabel;
class QListView;
class QTabWidget;
class QTreeWidget;

namespace brevant {

class StoredPictureDecoder;

/// The models of one category for the card view: their values read as cards come into
/// sight (a bounded cache), their pictures decoded by the view's decoder.
class CatalogueCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    /// The card's picture (a QImage; null while it is decoded or when there is none).
    static constexpr int PictureRole = Qt::UserRole + 1;
    /// True while the picture is being decoded.
    static constexpr int PictureWaitingRole = Qt::UserRole + 2;
    /// The model's rowid in the catalogue.
    static constexpr int RowidRole = Qt::UserRole + 3;

    CatalogueCardModel(CatalogueReader& reader, QObject* parent = nullptr);

    /// rowids in ascending order, as CatalogueReader::modelsOf gives them.
    void setModels(std::vector<qint64> rowids);
    /// The decoder that pictures are asked of (none: no pictures are shown).
    void setDecoder(StoredPictureDecoder* decoder) { m_decoder = decoder; }
    /// A decoded picture arrived.
    void pictureDecoded(qint64 rowid, const QImage& image);
    /// The stored values of the card in row; null when they cannot be read.
    const CatalogueModel* modelAt(int row) const;
    qint64 rowidAt(int row) const { return m_rowids[size_t(row)]; }
    /// How many pictures the cache holds, and how many bytes.
    int cachedPictures() const { return m_pictures.count(); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rowids.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

    /// The size pictures are decoded at.
    static QSize pictureBox() { return {180, 135}; }

private:
    CatalogueReader& m_reader;
    StoredPictureDecoder* m_decoder = nullptr;
    std::vector<qint64> m_rowids;
    mutable QCache<qint64, CatalogueModel> m_models;
    mutable QCache<qint64, QImage> m_pictures;
    mutable QSet<qint64> m_waiting;
};

/// Draws a model's card: the picture above its values. The lines of a card are laid
/// out once and kept for the next frames, so scrolling paints without shaping text.
class CatalogueCardDelegate : public QStyledItemDelegate {
public:
    explicit CatalogueCardDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Lines;
    mutable QCache<qint64, Lines> m_lines;
};

class CatalogueView : public QDialog {
    Q_OBJECT
public:
    explicit CatalogueView(QString path, QWidget* parent = nullptr);
    ~CatalogueView() override;

    /// Opens the file and fills the view; false with the reason when it cannot be read.
    bool open(QString* error);
    /// Closes the file (also on Esc and Close): nothing of it stays open.
    void done(int result) override;
    bool isFileOpen() const { return m_reader.isOpen(); }

    QTreeWidget* categories() const { return m_categories; }
    QListView* cards() const { return m_cards; }
    CatalogueCardModel* cardModel() const { return m_cardModel; }
    QTabWidget* tabs() const { return m_tabs; }
    /// Shows the models of the category in that row of the category list.
    void chooseCategory(int row);

private:
    void release();
    void fillGeneral(const CatalogueGeneral& general);
    void fillSplashScreens();
    void pictureArrived(qint64 key, const QImage& image, QSize original);

    QString m_path;
    CatalogueReader m_reader;
    std::vector<CatalogueCategory> m_categoryRows;
    std::unique_ptr<StoredPictureDecoder> m_decoder;
    QLabel* m_summary = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTreeWidget* m_categories = nullptr;
    QListView* m_cards = nullptr;
    CatalogueCardModel* m_cardModel = nullptr;
    QLabel* m_logo = nullptr;
    QLabel* m_general = nullptr;
    std::vector<QLabel*> m_splashPictures;
    std::vector<QLabel*> m_splashCaptions;
};

} // namespace brevant
