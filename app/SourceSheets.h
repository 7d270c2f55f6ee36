#pragma once
// The sheets of the source page, one per kind of source: each shows and reads back the
// settings its kind takes from the configuration.
#include "core/SourceKind.h"

#include <QWidget>
#include <functional>

class QLineEdit;

namespace brevant {

struct Configuration;
class Feedback;
class PlatformUi;

class SourceSheet : public QWidget {
public:
    using QWidget::QWidget;

    /// The kind's settings of the configuration into the controls, and back.
    virtual void applyConfiguration(const Configuration& c) = 0;
    virtual void readConfiguration(Configuration& c) const = 0;
    /// The field a models file opened from the desktop goes into; null when the kind
    /// reads no file.
    virtual QLineEdit* modelsFileField() const { return nullptr; }
};

/// What a sheet is made with.
struct SheetContext {
    Feedback& feedback;
    PlatformUi& ui;
    /// Runs an event handler's work with the window's error handling.
    std::function<void(const std::function<void()>&)> guarded;
};

/// The sheet of a kind of source.
SourceSheet* makeSourceSheet(SourceKind kind, const SheetContext& context, QWidget* parent);

} // namespace brevant
