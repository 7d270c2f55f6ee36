#pragma once
#include "selection/CategoryTree.h"
#include "selection/LanguageSelection.h"
#include "sources/ModelTable.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <vector>

class QComboBox;

namespace brevant {

class CategoryTreeView;
class PlatformUi;

/// Fills a language combo box with `content` (fillLanguageBox): its items carry
/// their identifiers, the drop-down shows every item, the selection and the enabled
/// state follow the content.
void fillLanguageBox(QComboBox* combo, const LanguageComboContent& content);

/// The combo's state before any CSV load: the single item "Default Language",
/// selected and disabled.
void resetLanguageCombo(QComboBox* combo);

/// The selection of page 3: category tree, category filter and language filter.
///
/// The window creates the tree view and the language combo, places them, and hands
/// them over; this object gives them their behaviour and keeps the model table's
/// filters in step:
///  - after every load: build() with the source's triples;
///  - at the end of a CSV load: fillLanguageCombo();
///  - clicks on the tree's check boxes and choices in the combo are handled here.
/// Error boxes (tree file, indentation) go through PlatformUi.
class CategorySelection : public QObject {
    Q_OBJECT
public:
    CategorySelection(ModelTable& table, PlatformUi& ui, CategoryTreeView* tree,
                      QComboBox* languageCombo, QObject* parent = nullptr);
    ~CategorySelection() override;

    /// Rebuilds the tree from triples in the order given (the photo-catalogue
    /// database's order for import type 0), writing the category tree file at
    /// `treeFilePath` first. Every node is ticked, the tree expanded and the category
    /// filter applied. Returns false after an error box: when the file can't be
    /// written the previous tree, ids and filter stay; when a line is nested too deep
    /// the nodes before it stay, ticked and filtered.
    bool build(const std::vector<CategoryTriple>& triples, const QString& treeFilePath);
    /// build() from the model table's triples sorted by their descriptions without
    /// regard to case (import types 1 and 2).
    bool buildFromTripleTable(const QString& treeFilePath);

    /// Collects the keys of ticked and partly ticked nodes in depth-first order and
    /// sets the category filter on the model table and the triple table.
    void applyCategoryFilter();

    /// Fills the language combo from the table's language list (end of a CSV load)
    /// and applies the first language.
    void fillLanguageCombo(const char* displayLocale = nullptr);

    /// The keys of the last applied filter (FTreeViewSelectedItemsList).
    const QStringList& selectedKeys() const { return m_selectedKeys; }
    const NodeIdFamGruSottgru& nodeIds() const { return m_ids; }
    LanguageSelection& languages() { return *m_languages; }
    CategoryTreeView* tree() const { return m_tree; }

signals:
    /// The category filter was set anew (after a build or a click on a check box).
    void categoryFilterChanged(const QString& filterText);
    /// The user chose another language (-1: all languages).
    void languageChanged(int lcid);

private:
    void onLanguageActivated(int index);

    ModelTable& m_table;
    PlatformUi& m_ui;
    QPointer<CategoryTreeView> m_tree;
    QPointer<QComboBox> m_combo;
    std::unique_ptr<LanguageSelection> m_languages;
    NodeIdFamGruSottgru m_ids;
    QStringList m_selectedKeys;
};

} // namespace brevant
