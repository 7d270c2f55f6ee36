/*
 * Builds the filter-data page as a horizontal splitter: the model grid with its hint on the left,
 * and on the right a vertical splitter of category tree, options and picture. CategorySelection,
 * PriceCheckBoxes and ModelPreview are helper objects that drive the tree, the language box, the
 * price boxes and the picture, and the page's connections write each choice into the ImportSession
 * at once. buildTree, fillLanguages, priceSwitches and attachPreview dereference those helpers, so
 * they must not run after release() has deleted them.
 */
#include "SelectionPage.h"

#include "PageWidgets.h"
#include "selection/CategoryTree.h"
#include "selection/LanguageHint.h"
#include "selection/LanguageSelection.h"
#include "selection/widgets/CategorySelection.h"
#include "selection/widgets/CategoryTreeView.h"
#include "selection/widgets/PriceCheckBoxes.h"
#include "session/ImportSession.h"
#include "sources/widgets/ModelGridView.h"
#include "sources/widgets/ModelImageView.h"
#include "sources/widgets/ModelPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

namespace brevant {

SelectionPage::SelectionPage(ImportSession& session, PlatformUi& ui, std::function<QString()> imagePath,
                             const QString& noImagePath, QWidget* parent)
    : QWidget(parent), m_session(session) {
    QWidget* page = this;
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(6, 6, 6, 6);
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setObjectName(QStringLiteral("splitterPage3"));
    m_gridHost = new QWidget(splitter);
    auto* gl = new QVBoxLayout(m_gridHost);
    gl->setContentsMargins(0, 0, 0, 0);
    m_grid = new ModelGridView(m_gridHost);
    m_grid->setObjectName(QStringLiteral("cxGridModel"));
    m_grid->setAccessibleName(tr("Models"));
    gl->addWidget(m_grid);
    // The hint stays hidden until updateSelectionHint finds a reason for an empty grid; plain text
    // keeps category or language names from being read as rich text.
    m_selectionHint = new QLabel(m_gridHost);
    m_selectionHint->setObjectName(QStringLiteral("selectionHint"));
    m_selectionHint->setWordWrap(true);
    m_selectionHint->setTextFormat(Qt::PlainText);
    m_selectionHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_selectionHint->hide();
    gl->addWidget(m_selectionHint);

    auto* right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("panelRight"));
    // The right panel keeps between 232 and 420 pixels, so any further width goes to the grid.
    right->setMinimumWidth(232);
    right->setMaximumWidth(420);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(4, 0, 0, 0);
    // Tree, options and picture share the panel's height; on a short (small or scaled)
    // screen the user moves the borders between them, and none is cut off.
    auto* column = new QSplitter(Qt::Vertical, right);
    column->setObjectName(QStringLiteral("splitterRight"));
    // Children that cannot collapse keep each of the three parts at its minimum size when a border
    // is dragged.
    column->setChildrenCollapsible(false);
    rl->addWidget(column);

    // The group's Alt key puts the focus in the tree, its only control.
    auto* cat = new QGroupBox(tr("&Category Selection"), column);
    cat->setObjectName(QStringLiteral("cxGroupBoxCategory"));
    m_treeHost = cat;
    auto* tree = new CategoryTreeView(cat);
    tree->setObjectName(QStringLiteral("cxTreeViewFamGruSot"));
    // The accessible name is the group title without its mnemonic ampersand, so it follows the
    // translation.
    tree->setAccessibleName(withoutMnemonic(cat->title()));
    (new QVBoxLayout(cat))->addWidget(tree);

    auto* opts = new QGroupBox(tr("Options"), column);
    auto* ol = new QGridLayout(opts);
    m_languageBox = new QComboBox(opts);
    m_languageBox->setObjectName(QStringLiteral("cxComboBoxLocales"));
    m_languageBox->addItem(tr("Default Language"));
    // The box starts with one placeholder item and disabled; CategorySelection, which is given the
    // box, fills it in fillLanguages.
    m_languageBox->setEnabled(false);
    // Language names come in the desktop's language and can be long ("portoghese
    // (Brasile)"): the box has a row of its own, the panel's whole width.
    m_languageBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_languageBox->setMinimumContentsLength(12);
    m_languageBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The label spans both columns of row 0 and the box both columns of row 1; the four price
    // boxes fill rows 2 and 3 two to a row.
    ol->addWidget(buddyLabel(tr("&Language"), m_languageBox, opts), 0, 0, 1, 2);
    ol->addWidget(m_languageBox, 1, 0, 1, 2);
    m_price1Box = new QCheckBox(tr("Show Price &1"), opts);
    m_price2Box = new QCheckBox(tr("Show Price &2"), opts);
    m_price3Box = new QCheckBox(tr("Show Price &3"), opts);
    m_costBox = new QCheckBox(tr("C&ost"), opts);
    m_price1Box->setObjectName(QStringLiteral("cxCheckBoxPrice1"));
    m_price2Box->setObjectName(QStringLiteral("cxCheckBoxPrice2"));
    m_price3Box->setObjectName(QStringLiteral("cxCheckBoxPrice3"));
    m_costBox->setObjectName(QStringLiteral("cxCheckBoxCost"));
    // These ticks are set before any toggled connection below exists, so they reach no slot of
    // this page.
    for (QCheckBox* c : {m_price1Box, m_price2Box, m_price3Box, m_costBox}) c->setChecked(true);
    ol->addWidget(m_price1Box, 2, 0);
    ol->addWidget(m_price2Box, 2, 1);
    ol->addWidget(m_price3Box, 3, 0);
    ol->addWidget(m_costBox, 3, 1);
    // A fixed vertical policy keeps the options at their hint height while the splitter shares out
    // the rest.
    opts->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* img = new QGroupBox(tr("Image"), column);
    img->setObjectName(QStringLiteral("cxGroupBoxImage"));
    m_previewHost = img;
    m_modelImage = new ModelImageView(img);
    m_modelImage->setObjectName(QStringLiteral("ModelImage"));
    m_modelImage->setAccessibleName(tr("Picture of the current model"));
    auto* il = new QVBoxLayout(img);
    il->setContentsMargins(2, 2, 2, 2);
    il->addWidget(m_modelImage);
    column->addWidget(cat);
    column->addWidget(opts);
    column->addWidget(img);
    // Factors 3, 0 and 2 give extra height to the tree and the picture in that ratio and none to
    // the options.
    column->setStretchFactor(0, 3);
    column->setStretchFactor(1, 0);
    column->setStretchFactor(2, 2);
    // The first share of the height, which the splitter scales to the panel: the tree
    // twice the picture, the options as they need.
    column->setSizes({320, opts->sizeHint().height(), 160});

    // CategorySelection is given the session's model table, the tree and the language box;
    // release() deletes it rather than leaving it to Qt's parent cleanup.
    m_selection = new CategorySelection(session.models(), ui, tree, m_languageBox, this);
    m_prices = new PriceCheckBoxes(m_price1Box, m_price2Box, m_price3Box, m_costBox, this);
    // The hook is how PriceCheckBoxes shows or hides the grid column of field f; the grid itself
    // holds no link to the boxes.
    m_prices->setFieldHook([this](Field f, bool visible) { m_grid->setFieldColumnVisible(f, visible); });
    // The session keeps what the page shows: the ticked categories, the language and
    // the prices; the run reads them there.
    connect(m_selection, &CategorySelection::categoryFilterChanged, this, [this] {
        // Each change replaces the session's whole category selection with the current keys, then
        // rechecks whether the grid is left empty.
        m_session.selectCategories(m_selection->selectedKeys());
        updateSelectionHint();
    });
    connect(m_selection, &CategorySelection::languageChanged, this, [this](int lcid) {
        // The session is told before the hint is recomputed, since updateSelectionHint reads the
        // models from the session.
        m_session.languageChosen(lcid);
        updateSelectionHint();
    });
    for (QCheckBox* c : {m_price1Box, m_price2Box, m_price3Box, m_costBox})
        connect(c, &QCheckBox::toggled, this, [this] { m_session.setPrices(priceSwitches()); });
    m_preview = new ModelPreview(
        m_modelImage, std::move(imagePath), noImagePath, this);

    splitter->addWidget(m_gridHost);
    splitter->addWidget(right);
    // Only the grid side grows with the window; 760 and 240 are starting widths that the splitter
    // scales to the space it has.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({760, 240});
    l->addWidget(splitter);
}

void SelectionPage::release() {
    // These hold references to the model table, which is destroyed before the window's
    // child objects would be.
    delete m_selection;
    // Each pointer is nulled after its delete, so a second release() deletes nothing twice.
    m_selection = nullptr;
    delete m_prices;
    m_prices = nullptr;
    delete m_preview;
    m_preview = nullptr;
    // The grid itself stays, but set to no table it holds nothing of the models.
    if (m_grid) m_grid->setTable(nullptr);
}

void SelectionPage::clearGrid() { m_grid->setTable(nullptr); }

// The grid is given the session's table by address; clearGrid and release set it back to none.
void SelectionPage::showModels() { m_grid->setTable(&m_session.models()); }

bool SelectionPage::buildTree(const std::vector<CategoryTriple>& triples, const QString& treePath) {
    return m_selection->build(triples, treePath);
}

void SelectionPage::fillLanguages() {
    m_selection->fillLanguageCombo();
    // The session is told the active language here directly, not through the languageChanged
    // connection.
    m_session.languageChosen(m_selection->languages().activeLcid());
    updateSelectionHint();
}

// A hidden hint reads as empty, whatever text the label holds.
QString SelectionPage::selectionHint() const { return m_selectionHint->isHidden() ? QString() : m_selectionHint->text(); }

void SelectionPage::updateSelectionHint() {
    // The names the language box shows for the languages it lists.
    const auto nameOf = [this](const QString& lcid) {
        const int item = m_languageBox->findData(lcid.toInt());
        // A language the box lists is named as the box shows it; any other lcid falls back to
        // localeDisplayName.
        return item >= 0 ? m_languageBox->itemText(item) : localeDisplayName(lcid.toInt());
    };
    // emptySelectionHint gets the models, the shown language and this naming function; an empty
    // result hides the label, and any other text shows it.
    const QString hint = emptySelectionHint(m_session.models(), m_languageBox->currentText(), nameOf);
    m_selectionHint->setText(hint);
    m_selectionHint->setVisible(!hint.isEmpty());
}

void SelectionPage::attachPreview() {
    m_preview->attach(m_grid);
    m_preview->showCurrent();
}

void SelectionPage::setPreviewEnabled(bool enabled) { m_preview->setEnabled(enabled); }

PriceSwitches SelectionPage::priceSwitches() const { return m_prices->states(); }

} // namespace brevant
