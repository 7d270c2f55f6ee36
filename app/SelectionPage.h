#pragma once
// The filter-data page: the loaded models in a grid beside the category tree, the
// language, the price columns to publish and the picture of the current model.
#include "selection/PriceFields.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace brevant {

struct CategoryTriple;
class CategorySelection;
class ImportSession;
class ModelGridView;
class ModelImageView;
class ModelPreview;
class PlatformUi;
class PriceCheckBoxes;

class SelectionPage : public QWidget {
    Q_OBJECT
public:
    /// imagePath gives the picture folder of the options page when a picture is shown.
    SelectionPage(ImportSession& session, PlatformUi& ui, std::function<QString()> imagePath,
                  const QString& noImagePath, QWidget* parent);

    /// Lets go of the session's model table; the window calls it before the table goes.
    void release();

    /// Before a database load: the grid lets go of the old models.
    void clearGrid();
    /// The session's models into the grid.
    void showModels();
    /// The category tree of the triples of a load.
    bool buildTree(const std::vector<CategoryTriple>& triples, const QString& treePath);
    /// The languages of a CSV load into the language box.
    void fillLanguages();
    /// The preview follows the grid again after a load.
    void attachPreview();
    void setPreviewEnabled(bool enabled);
    /// The price columns the boxes show; the session keeps them for the run.
    PriceSwitches priceSwitches() const;
    /// Why the grid shows no model although models are loaded; empty otherwise.
    QString selectionHint() const;

private:
    void updateSelectionHint();

    ImportSession& m_session;
    CategorySelection* m_selection = nullptr;
    PriceCheckBoxes* m_prices = nullptr;
    ModelGridView* m_grid = nullptr;
    ModelImageView* m_modelImage = nullptr;
    ModelPreview* m_preview = nullptr;
    QWidget* m_gridHost = nullptr;
    QWidget* m_treeHost = nullptr;
    QComboBox* m_languageBox = nullptr;
    QCheckBox* m_price1Box = nullptr;
    QCheckBox* m_price2Box = nullptr;
    QCheckBox* m_price3Box = nullptr;
    QCheckBox* m_costBox = nullptr;
    QWidget* m_previewHost = nullptr;
    QLabel* m_selectionHint = nullptr;
};

} // namespace brevant
