#pragma once
#include <QObject>
#include <QPointer>
#include <functional>

namespace brevant {

class ModelGridView;
class ModelImageView;
class ModelRow;

/// The model preview (ShowModelImage): shows the picture of the grid's current model
/// in an image view, or the no-image picture. Attached to a grid once, however often
/// attach() is called; switched on by every load and off by a generation run.
class ModelPreview : public QObject {
    Q_OBJECT
public:
    /// imagePath gives the Image Path of the database page when a picture is shown.
    ModelPreview(ModelImageView* view, std::function<QString()> imagePath, QString noImageFile,
                 QObject* parent = nullptr);

    /// While off, moves in the grid show nothing new.
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

    /// Follows the grid's current row from now on. A second call for the same grid
    /// changes nothing; a call for another grid moves the preview there.
    void attach(ModelGridView* grid);
    bool isAttached() const { return !m_grid.isNull(); }

    /// Shows the picture of a model (nullptr: the no-image picture) when switched on.
    void showModel(const ModelRow* row);
    /// Shows the picture of the attached grid's current model.
    void showCurrent();

    /// Pictures loaded into the view so far.
    int loads() const { return m_loads; }

private:
    ModelImageView* m_view;
    std::function<QString()> m_imagePath;
    QString m_noImageFile;
    QPointer<ModelGridView> m_grid;
    QMetaObject::Connection m_connection;
    bool m_enabled = true;
    int m_loads = 0;
};

} // namespace brevant
