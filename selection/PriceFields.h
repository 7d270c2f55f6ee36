#pragma once
#include "sources/ModelTable.h"

#include <functional>

namespace brevant {

/// Which price groups are published: the four price check boxes of the selection page,
/// all ticked at start; the model row writer reads them.
struct PriceSwitches {
    bool price1 = true;
    bool price2 = true;
    bool price3 = true;
    bool cost = true;
};

/// Marks the four price fields visible or hidden from the boxes, in the order price 1,
/// price 2, price 3, cost: markField(field, visible) is called for COMM_PREZZO_1,
/// COMM_PREZZO_2, COMM_PREZZO_3 and COSTO, each only when hasField(field) says the
/// data set has it (every field counts as present when hasField is empty).
/// Runs when the "Cost" box changes; the other three boxes have no handler of their
/// own, so their changes show at the next change of "Cost".
void setFieldVisibility(const PriceSwitches& boxes,
                        const std::function<void(Field, bool)>& markField,
                        const std::function<bool(Field)>& hasField = {});

} // namespace brevant
