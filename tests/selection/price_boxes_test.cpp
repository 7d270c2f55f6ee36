// The price check boxes and the field marks they drive.
#include "selection/PriceFields.h"
#include "selection/widgets/PriceCheckBoxes.h"

#include <QCheckBox>
#include <gtest/gtest.h>
#include <vector>

namespace brevant {
namespace {

using Mark = std::pair<Field, bool>;

// setFieldVisibility marks the four fields in a fixed order: price 1, price 2, price 3, then cost,
// each with its flag. The optional third argument is asked for each field whether it is present,
// and a field it rejects, COSTO here, gets no mark at all.
TEST(SetFieldVisibility, FourFieldsInOrderOnlyWhenPresent) {
    std::vector<Mark> marks;
    // Records every mark in call order, so both the order and the number of marks are checked.
    auto record = [&](Field f, bool visible) { marks.emplace_back(f, visible); };

    setFieldVisibility({true, false, true, false}, record);
    EXPECT_EQ(marks, (std::vector<Mark>{{Field::COMM_PREZZO_1, true}, {Field::COMM_PREZZO_2, false},
                                        {Field::COMM_PREZZO_3, true}, {Field::COSTO, false}}));

    marks.clear();
    setFieldVisibility({false, false, false, false}, record, [](Field f) { return f != Field::COSTO; });
    EXPECT_EQ(marks, (std::vector<Mark>{{Field::COMM_PREZZO_1, false}, {Field::COMM_PREZZO_2, false},
                                        {Field::COMM_PREZZO_3, false}}));
}

// Every box starts ticked and gets its caption. Unticking a price box only changes the stored
// states. Unticking the cost box sends marks for all four fields from the current states, so price
// 2 is marked hidden because it was unticked earlier.
TEST(PriceCheckBoxes, OnlyTheCostBoxMarksFields) {
    QCheckBox p1, p2, p3, cost;
    PriceCheckBoxes boxes(&p1, &p2, &p3, &cost);
    EXPECT_EQ(cost.text(), QString("Cost"));
    EXPECT_EQ(p2.text(), QString("Show Price 2"));
    for (QCheckBox* b : {&p1, &p2, &p3, &cost}) EXPECT_TRUE(b->isChecked());

    std::vector<Mark> marks;
    // Marks are collected here in the order the boxes send them.
    boxes.setFieldHook([&](Field f, bool visible) { marks.emplace_back(f, visible); });

    p2.setChecked(false);
    EXPECT_TRUE(marks.empty());
    EXPECT_FALSE(boxes.states().price2);

    cost.setChecked(false);
    EXPECT_EQ(marks, (std::vector<Mark>{{Field::COMM_PREZZO_1, true}, {Field::COMM_PREZZO_2, false},
                                        {Field::COMM_PREZZO_3, true}, {Field::COSTO, false}}));
}

} // namespace
} // namespace brevant
