/*
 * Turns category triples into the lines of an indented tree file, with a parallel list of ids, and
 * reads those lines back into nodes with parent indexes. buildCategoryTreeLines walks the triples
 * once, comparing each with the previous one to decide which levels need a new line.
 * writeCategoryTreeFile writes the lines to disk, and parseIndentedLines rebuilds the hierarchy
 * from leading whitespace. buildCategoryTree runs these in order, parsing the in-memory lines
 * rather than re-reading the file.
 */
#include "selection/CategoryTree.h"

#include "core/Feedback.h"
#include "sources/TextFile.h"

#include <QFile>
#include <QFileInfo>

namespace brevant {

void NodeIdFamGruSottgru::clear() {
    IdFamiglia.clear();
    IdGruppo.clear();
    IdSottogruppo.clear();
}

void NodeIdFamGruSottgru::append(const QString& famiglia, const QString& gruppo, const QString& sottogruppo) {
    IdFamiglia.append(famiglia);
    IdGruppo.append(gruppo);
    IdSottogruppo.append(sottogruppo);
}

namespace {

// A line break inside a description would split its line in two and put every later
// line out of step with the id lists.
QString singleLine(QString text) {
    // "\r\n" is replaced first so that a CR LF pair becomes one blank rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text;
}

const QString& noGroupText() {
    static const QString text = QStringLiteral("No Group");
    return text;
}

} // namespace

// Example: the triples (Rings, Gold, Wedding), (Rings, Gold, Engagement), (Rings, -, Plain),
// (Rings, -, Set) give "Rings", "\tGold", "\t\tWedding", "\t\tEngagement", "\tNo Group",
// "\t\tPlain", "\t\tSet". The "No Group" line is written once, because noGroupOpen stays true
// until a family or group line is written.
CategoryTreeLines buildCategoryTreeLines(const std::vector<CategoryTriple>& triples) {
    CategoryTreeLines out;
    QString prevFam, prevGrp, prevSub;
    bool first = true;
    // A subgroup whose group has no description would stand two levels below its
    // family, which the tree cannot hold; such subgroups get a "No Group" line above
    // them, written once for each run of them.
    bool noGroupOpen = false;

    const QString tab(QChar('\t'));
    for (const CategoryTriple& t : triples) {
        const QString fam = singleLine(t.descrFamiglia);
        const QString grp = singleLine(t.descrGruppo);
        const QString sub = singleLine(t.descrSottogruppo);
        const bool famChanged = fam != prevFam;

        // prevFam starts empty, so first is needed for a leading triple without a family to get
        // its "No Family" line. After that, one such line is written for each run of triples
        // without a family.
        if (fam.isEmpty() && (first || !prevFam.isEmpty())) {
            out.lines << noFamilyText();
            out.ids.append({}, {}, {});
            noGroupOpen = false;
        }
        if (!fam.isEmpty() && famChanged) {
            out.lines << fam;
            out.ids.append(t.famiglia, {}, {});
            noGroupOpen = false;
        }
        if (!grp.isEmpty() && (grp != prevGrp || famChanged)) {
            out.lines << tab + grp;
            out.ids.append(t.famiglia, t.gruppo, {});
            noGroupOpen = false;
        }
        // A group or family change forces a subgroup line even when the subgroup description
        // repeats, since it now sits under a different parent.
        if (!sub.isEmpty() && (sub != prevSub || grp != prevGrp || famChanged)) {
            if (grp.isEmpty() && !noGroupOpen) {
                out.lines << tab + noGroupText();
                out.ids.append(t.famiglia, t.gruppo, {});
                noGroupOpen = true;
            }
            out.lines << tab + tab + sub;
            out.ids.append(t.famiglia, t.gruppo, t.sottogruppo);
        }
        prevFam = fam;
        prevGrp = grp;
        prevSub = sub;
        first = false;
    }
    return out;
}

void writeCategoryTreeFile(const QString& path, const QStringList& lines) {
    const QString shown = QFileInfo(path).absoluteFilePath();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(QStringLiteral("Cannot create file \"%1\". %2").arg(shown, f.errorString()));
    QString text;
    for (const QString& line : lines) {
        text += line;
        // Every line, including the last, ends with CR LF.
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = encodeSystem(text);
    if (f.write(bytes) != bytes.size() || !f.flush())
        throw UserError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, f.errorString()));
    // close() can still fail while flushing, so the device error is checked after it as well.
    f.close();
    if (f.error() != QFileDevice::NoError)
        throw UserError(QStringLiteral("Cannot write file \"%1\". %2").arg(shown, f.errorString()));
}

CategoryTreeBuild buildCategoryTree(const std::vector<CategoryTriple>& triples, const QString& path) {
    CategoryTreeLines built = buildCategoryTreeLines(triples);
    // If writing throws, no tree is built and the exception reaches the caller.
    writeCategoryTreeFile(path, built.lines);
    return {std::move(built.ids), parseIndentedLines(built.lines)};
}

IndentedTree parseIndentedLines(const QStringList& lines) {
    IndentedTree tree;
    auto& nodes = tree.nodes;
    for (const QString& line : lines) {
        int level = 0;
        while (level < line.size() && (line[level] == QChar('\t') || line[level] == QChar(' '))) ++level;
        IndentedNode node;
        node.text = line.mid(level);

        if (nodes.empty()) {
            node.parent = -1;
        } else {
            const int prev = int(nodes.size()) - 1;
            const int prevDepth = nodes[size_t(prev)].depth;
            // Levels are compared with the depths of nodes already read, not with earlier levels.
            // A first line at level 2 gets depth 0, so a following line at level 3 is an error.
            if (prevDepth == level) {
                node.parent = nodes[size_t(prev)].parent;
            } else if (prevDepth == level - 1) {
                node.parent = prev;
            } else if (prevDepth > level) {
                // Climb to the ancestor that stands at the line's level; the new node
                // becomes its sibling.
                int n = nodes[size_t(prev)].parent;
                while (nodes[size_t(n)].depth > level) n = nodes[size_t(n)].parent;
                node.parent = nodes[size_t(n)].parent;
            } else {
                tree.error = QStringLiteral("Invalid level (%1) for item \"%2\"").arg(level).arg(node.text);
                break;
            }
        }
        node.depth = node.parent < 0 ? 0 : nodes[size_t(node.parent)].depth + 1;
        nodes.push_back(std::move(node));
    }
    return tree;
}

} // namespace brevant
