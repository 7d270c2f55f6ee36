#pragma once
#include "selection/PriceFields.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QCheckBox;

namespace brevant {

/// The four price check boxes of the selection page. Gives them their names and
/// captions ("Show Price 1", "Show Price 2", "Show Price 3", "Cost"), ticks them, and
/// runs setFieldVisibility through the field hook whenever "Cost" changes.
class PriceCheckBoxes : public QObject {
    Q_OBJECT
public:
    PriceCheckBoxes(QCheckBox* price1, QCheckBox* price2, QCheckBox* price3, QCheckBox* cost,
                    QObject* parent = nullptr);

    /// Where the field marks go: the grid's data set provides markField(field, visible)
    /// and, optionally, whether it has the field.
    void setFieldHook(std::function<void(Field, bool)> markField,
                      std::function<bool(Field)> hasField = {});

    /// The boxes' current states, read by the model row writer.
    PriceSwitches states() const;

private:
    QPointer<QCheckBox> m_price1, m_price2, m_price3, m_cost;
    std::function<void(Field, bool)> m_markField;
    std::function<bool(Field)> m_hasField;
};

} // namespace brevant
