#pragma once
// The category ids an update run writes for the models of a CSV source. Such a source
// names its families, groups and subgroups only by their descriptions, and each load
// numbers them in the order they first appear in the file, so the numbers change with
// the file; a catalogue that is updated keeps the models of earlier runs with the
// numbers of their loads. A name the catalogue already holds is therefore written with
// the catalogue's id for it, and a new name with an id after the highest in use.
#include "sources/ModelTable.h"

#include <QHash>
#include <QString>
#include <array>

namespace brevant {

class CatalogueDatabase;
class Feedback;

class CatalogueCategoryIds {
public:
    /// Reads the names and ids of the catalogue's models and gives an id to every name of
    /// the models the selection lets through, per level: the catalogue's id for a name it
    /// holds (compared exactly, as the load compares names), else the next after the
    /// highest numeric id of the level, in the order of the load's own ids. A name the
    /// catalogue holds under several ids (left by earlier releases) takes the one most of
    /// its models carry (the lowest of a tie), with a run-log line. Throws SqlError when
    /// the catalogue cannot be read.
    static CatalogueCategoryIds read(CatalogueDatabase& db, Feedback& feedback, const ModelTable& table);

    /// row with its family, group and subgroup ids as the catalogue numbers them.
    ModelRow mapped(const ModelRow& row) const;

private:
    struct Level {
        Field id;
        Field description;
        QHash<QString, QString> idOf; // description → the id it is written with
    };
    std::array<Level, 3> m_levels{{{Field::ID_ANB_ART_FAMIGL, Field::DESCRIZIONE_FAMIGLIA, {}},
                                   {Field::ID_ANB_ART_GRUPPI, Field::DESCRIZIONE_GRUPPO, {}},
                                   {Field::ID_ANB_ART_SOT_GRU, Field::DESCRIZIONE_SOTTOGRUPPO, {}}}};
};

} // namespace brevant
