/*
 * Draws the category tree's state images as 16 by 16 check boxes in the widget's own style.
 * buildTreeStateImages returns them in state-index order: 0 and 2 as enabled unticked boxes, 1 as
 * an enabled ticked box, and 3 as a disabled ticked box. CategoryTreeView turns them into icons
 * one for one.
 */
#include "selection/widgets/TreeStateImages.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace brevant {

namespace {

QPixmap drawCheckBox(const QWidget* widget, bool ticked, bool enabled) {
    constexpr int side = 16;
    QPixmap pixmap(side, side);
    // Transparent, so only the indicator the style draws is visible.
    pixmap.fill(Qt::transparent);

    QStyleOptionButton option;
    option.initFrom(widget);
    option.rect = QRect(0, 0, side, side);
    // initFrom copies the widget's current flags. Clearing these keeps focus, hover, pressed or
    // tristate looks out of the image.
    option.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange |
                      QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Sunken);
    option.state |= ticked ? QStyle::State_On : QStyle::State_Off;
    if (enabled) {
        option.state |= QStyle::State_Enabled;
        // The palette group follows the enabled flag, so the disabled image uses the disabled
        // colours.
        option.palette.setCurrentColorGroup(QPalette::Active);
    } else {
        option.state &= ~QStyle::State_Enabled;
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }

    QPainter painter(&pixmap);
    widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, widget);
    return pixmap;
}

} // namespace

std::array<QPixmap, 4> buildTreeStateImages(const QWidget* widget) {
    return {
        drawCheckBox(widget, false, true),
        drawCheckBox(widget, true, true),
        drawCheckBox(widget, false, true),
        drawCheckBox(widget, true, false),
    };
}

} // namespace brevant
