/*
 * Keeps a picture view in step with a grid. attach drops any earlier connection and links the
 * grid's currentModelChanged to showCurrent, which passes the grid's current row to showModel.
 * showModel asks modelPictureFile for a file from the image path callback, the row's relative path
 * and the no-image file, then loads it and counts the load.
 */
#include "ModelPreview.h"

#include "ModelGridView.h"
#include "ModelImageView.h"
#include "sources/ModelPicture.h"
#include "sources/ModelTable.h"

namespace brevant {

ModelPreview::ModelPreview(ModelImageView* view, std::function<QString()> imagePath, QString noImageFile,
                           QObject* parent)
    : QObject(parent), m_view(view), m_imagePath(std::move(imagePath)), m_noImageFile(std::move(noImageFile)) {}

void ModelPreview::attach(ModelGridView* grid) {
    if (grid == m_grid) return;
    if (m_connection) disconnect(m_connection);
    m_grid = grid;
    if (grid) m_connection = connect(grid, &ModelGridView::currentModelChanged, this, [this] { showCurrent(); });
}

void ModelPreview::showCurrent() { showModel(m_grid ? m_grid->currentModel() : nullptr); }

void ModelPreview::showModel(const ModelRow* row) {
    if (!m_enabled) return;
    const QString imagePath = m_imagePath ? m_imagePath() : QString();
    const QString file = modelPictureFile(imagePath, row ? row->text(Field::PATH_RELATIVA) : QString(), m_noImageFile);
    m_view->setVisible(true);
    m_view->loadFile(file);
    ++m_loads;
}

} // namespace brevant
