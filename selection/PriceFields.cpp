/*
 * Maps the four price switches to the four price fields and passes each field's visibility to a
 * marker the caller supplies, skipping any field the optional presence check rejects.
 */
#include "selection/PriceFields.h"

#include <utility>

namespace brevant {

void setFieldVisibility(const PriceSwitches& boxes,
                        const std::function<void(Field, bool)>& markField,
                        const std::function<bool(Field)>& hasField) {
    // Without a marker nothing is done, and hasField is never asked.
    if (!markField) return;
    const std::pair<Field, bool> marks[] = {
        {Field::COMM_PREZZO_1, boxes.price1},
        {Field::COMM_PREZZO_2, boxes.price2},
        {Field::COMM_PREZZO_3, boxes.price3},
        {Field::COSTO, boxes.cost},
    };
    for (const auto& [field, visible] : marks)
        if (!hasField || hasField(field)) markField(field, visible);
}

} // namespace brevant
