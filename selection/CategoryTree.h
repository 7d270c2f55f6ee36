#pragma once
// The category tree is built in two stages: the triples become an indented text file
// (one line per node, depth-first), and the tree control is filled back from those
// lines. Node ids travel in lists parallel to the lines, since a node carries only
// its description.
#include "sources/ModelTable.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace brevant {

/// Family, group and subgroup ids of every node: entry i belongs to line i of the
/// category tree file, the node at depth-first position i.
struct NodeIdFamGruSottgru {
    QStringList IdFamiglia;
    QStringList IdGruppo;
    QStringList IdSottogruppo;

    int count() const { return int(IdFamiglia.size()); }
    void clear();
    void append(const QString& famiglia, const QString& gruppo, const QString& sottogruppo);
};

/// The text node that stands for triples without a family description.
inline const QString& noFamilyText() {
    static const QString text = QStringLiteral("No Family");
    return text;
}

/// Lines of the category tree file (without line ends) and the ids of each line.
struct CategoryTreeLines {
    QStringList lines;
    NodeIdFamGruSottgru ids;
};

/// Turns triples, in the order given, into the file's lines: a family line is the
/// description, a group line one tab and the description, a subgroup line two tabs.
/// A line is written whenever its description or one above it changes (compared
/// exactly, letter case included); triples without a family share one "No Family" line.
CategoryTreeLines buildCategoryTreeLines(const std::vector<CategoryTriple>& triples);

/// (Re)writes the category tree file: CR LF line ends, the system encoding.
/// Throws UserError naming the file and the error when it cannot be created or written.
void writeCategoryTreeFile(const QString& path, const QStringList& lines);

/// One node of an indented text: its text and the index of its parent node (-1 for a
/// top-level node). Nodes are in line order, which is depth-first order.
struct IndentedNode {
    QString text;
    int parent = -1;
    int depth = 0;
};

/// The nodes read from indented lines and, when a line stood more than one level
/// deeper than the node before it, the error that stopped the reading there.
struct IndentedTree {
    std::vector<IndentedNode> nodes;
    std::optional<QString> error;
};

/// Reads lines by indentation: the count of leading tabs and blanks is a line's level;
/// the first line is top-level whatever its level; a line of the previous node's depth
/// becomes its sibling, one deeper its child, a smaller level a child of the ancestor
/// one level above. A line deeper than that stops the reading with the error
/// "Invalid level (<level>) for item "<text>""; the nodes read before it are kept.
IndentedTree parseIndentedLines(const QStringList& lines);

/// A category tree made from triples: its file written, then its lines read back.
struct CategoryTreeBuild {
    NodeIdFamGruSottgru ids;
    /// The nodes read back, and the error that stopped the reading at a line nested too
    /// deep (the nodes before it are kept).
    IndentedTree tree;
};
/// Writes the category tree file of triples, in the order given, at path and reads its
/// lines back: the one way the selection page and a run without a window build the
/// tree. Throws UserError naming the file when it cannot be written.
CategoryTreeBuild buildCategoryTree(const std::vector<CategoryTriple>& triples, const QString& path);

} // namespace brevant
