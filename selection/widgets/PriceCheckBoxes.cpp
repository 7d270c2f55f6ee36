/*
 * Names, captions and ticks the four price check boxes, and recomputes field visibility from their
 * states when the "Cost" box toggles. The connection reads the hook members at each toggle, so a
 * later setFieldHook applies to the next one. The boxes are held by QPointer; states() counts a
 * null or destroyed box as ticked.
 */
#include "selection/widgets/PriceCheckBoxes.h"

#include <QCheckBox>

namespace brevant {

PriceCheckBoxes::PriceCheckBoxes(QCheckBox* price1, QCheckBox* price2, QCheckBox* price3, QCheckBox* cost,
                                 QObject* parent)
    : QObject(parent), m_price1(price1), m_price2(price2), m_price3(price3), m_cost(cost) {
    const struct { QCheckBox* box; const char* name; const char* caption; } boxes[] = {
        {price1, "cxCheckBoxPrice1", QT_TRANSLATE_NOOP("brevant::PriceCheckBoxes", "Show Price 1")},
        {price2, "cxCheckBoxPrice2", QT_TRANSLATE_NOOP("brevant::PriceCheckBoxes", "Show Price 2")},
        {price3, "cxCheckBoxPrice3", QT_TRANSLATE_NOOP("brevant::PriceCheckBoxes", "Show Price 3")},
        {cost, "cxCheckBoxCost", QT_TRANSLATE_NOOP("brevant::PriceCheckBoxes", "Cost")},
    };
    for (const auto& b : boxes) {
        // A null box is skipped and gets no name, caption or tick.
        if (!b.box) continue;
        b.box->setObjectName(QString::fromLatin1(b.name));
        // The caption is only marked for translation above; tr() translates it here, in this
        // class's context.
        b.box->setText(tr(b.caption));
        // Ticked before the toggled connection exists, so construction never runs
        // setFieldVisibility.
        b.box->setChecked(true);
    }
    if (m_cost)
        connect(m_cost, &QCheckBox::toggled, this, [this] { setFieldVisibility(states(), m_markField, m_hasField); });
}

void PriceCheckBoxes::setFieldHook(std::function<void(Field, bool)> markField, std::function<bool(Field)> hasField) {
    m_markField = std::move(markField);
    m_hasField = std::move(hasField);
}

PriceSwitches PriceCheckBoxes::states() const {
    auto ticked = [](const QPointer<QCheckBox>& box) { return box ? box->isChecked() : true; };
    return {ticked(m_price1), ticked(m_price2), ticked(m_price3), ticked(m_cost)};
}

} // namespace brevant
