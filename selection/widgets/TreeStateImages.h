#pragma once
#include <QPixmap>
#include <array>

class QWidget;

namespace brevant {

/// The tree's state images (TreeViewImageList): four 16 × 16 check boxes drawn with
/// the widget's current style: unticked, ticked, unticked, ticked in the disabled
/// look. A node in state n shows image n; image 0 belongs to no state.
std::array<QPixmap, 4> buildTreeStateImages(const QWidget* widget);

} // namespace brevant
