#include "MainWindow.h"

#include "BuildConfig.h"
#include "ImportSettings.h"
#include "OptionalDateEdit.h"
#include "Wizard.h"
#include "catalogue/FinishingSteps.h"
#include "catalogue/GenerationRun.h"
#include "catalogue/Pictures.h"
#include "selection/CategoryTree.h"
#include "core/PlatformUi.h"
#include "links/widgets/LinkPanels.h"
#include "selection/widgets/CategorySelection.h"
#include "selection/widgets/CategoryTreeView.h"
#include "selection/widgets/PriceCheckBoxes.h"
#include "sources/CsvValidation.h"
#include "sources/widgets/ModelGridModel.h"
#include "sources/widgets/ModelGridView.h"
#include "sources/widgets/ModelImageView.h"
#include "sources/widgets/ModelPreview.h"
#include "update/UpdateSettings.h"
#include "update/widgets/UpdateAction.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace brevant {

namespace {

/// What Next on the selection and options pages says while the table holds a load
/// that stopped partway.
const char* const kLoadAgainMessage =
    "The models were not loaded completely: the last load stopped before the end of the source. "
    "Load the source again before going on.";

QToolButton* browseButton(QWidget* parent, const QString& name, const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("\u2026"));
    b->setToolTip(tip);
    return b;
}

/// A line edit with its browse button in one row.
QWidget* withButton(QWidget* parent, QLineEdit* edit, QToolButton* button) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return w;
}

QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

} // namespace

MainWindow::MainWindow(PlatformUi& ui, const AppPaths& paths, QWidget* parent)
    : QMainWindow(parent),
      m_ui(ui),
      m_paths(paths),
      m_passwords(paths.iniPath()),
      m_configFile(paths.iniPath(), m_passwords),
      m_programLog(
          m_runLog, ui, [this] { SaveConfiguration(); },
          [this](int code) {
              // Inside an event handler the halt unwinds the work that asked for it
              // (closing the catalogue on the way); anywhere else the process ends here.
              m_halting = true;
              if (m_guardDepth > 0) throw ProgramHalted();
              ProgramLog::endProcess(code);
          }),
      m_csvLoader(m_models, *this, ui),
      m_photoLoader(m_photoDb) {
    m_photoLoader.setBusyHook([](bool busy) {
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    });
    setObjectName(QStringLiteral("FMain"));
    // 1. The language list starts with "-1": no language filter until a CSV load.
    m_models.lcidList() = QStringList{QStringLiteral("-1")};
    FActiveLanguageLCID = m_models.lcidList().first().toInt();
    // 2.-4. Tree images, the selected-items list and the no-image path come with the
    // controls built here.
    buildUi();
    // 5.-6. The run log; without it nothing else of the start-up runs. An installed
    // program makes the user's folders first.
    QString error;
    if (!m_paths.createUserFolders(&error) || !m_runLog.open(m_paths.logPath(), &error)) {
        m_ui.error(error);
        m_startupEnded = true;
        m_exitCode = 1;
        return;
    }
    guarded([&] {
        m_programLog.writeOpening();
        m_programLog.writeLog(m_paths.describe(), false, false, true);
    });
    if (m_halting) return;
    // 7. The window's own caption is empty; the wizard's title names the program.
    setWindowTitle(QString());
    m_wizard->setWizardTitle(QStringLiteral("Brevant - Quarzel Data Import Utility"));
    // 8.-9. Instruction text and the source sheets (their tabs are never shown).
    lblTVLInstructions->setText(QStringLiteral(
        "To create the CSV file from inside \"Tavolux\" go to \"Catalogues\", \"Models\" and click on \"Data Export\""));
    // 10. The configuration into the controls.
    guarded([&] { LoadConfiguration(); });
    // 11.-12. The triple table is part of the model table; the preview is switched on.
    FbCercaArticoliVistaAfterScroll = true;
    // 13. The update check; a hand-over to the updater ends the program here.
    if (UpdateCheck::runAtStartup(m_ui, UpdateSettings::fromBuild(m_paths.executable), quintptr(winId()))) {
        m_startupEnded = true;
        m_exitCode = 1;
        return;
    }
    // 14. The window can be resized. Its frame is not known before the window manager
    // has drawn it, so room is left for a usual title bar and border.
    const QMargins frameAllowance(8, 40, 8, 8);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const MainWindowPlacement place = PlaceMainWindow(available, frameAllowance);
    setMinimumSize(place.minimum);
    setGeometry(place.client);
}

MainWindowPlacement PlaceMainWindow(const QRect& available, const QMargins& frame) {
    const QRect room = available.marginsRemoved(frame);
    MainWindowPlacement place;
    place.minimum = QSize(880, 780).boundedTo(room.size());
    const QSize size = QSize(1010, 741).expandedTo(place.minimum).boundedTo(room.size());
    place.client = QRect(QPoint(room.left() + (room.width() - size.width()) / 2,
                                room.top() + (room.height() - size.height()) / 2),
                         size);
    return place;
}

MainWindow::~MainWindow() {
    // These hold references to the model table, which is destroyed before the window's
    // child objects would be.
    delete m_selection;
    delete m_prices;
    delete m_preview;
    if (cxGridModel) cxGridModel->setTable(nullptr);
}

// ------------------------------------------------------------------ UI

void MainWindow::buildUi() {
    m_wizard = new Wizard(this);
    m_wizard->addPage(buildPage1(), QStringLiteral("Welcome to Brevant data importer"));
    m_wizard->addPage(buildPage2(), QStringLiteral("Select the import method"));
    m_wizard->addPage(buildPage3(), QStringLiteral("Filter data according to the selections on the right panel"));
    m_wizard->addPage(buildPage4(), QStringLiteral("Database creation options"));
    m_wizard->addPage(buildPage5(), QStringLiteral("Choose the desired deploy option"));
    for (int i = 0; i < 5; ++i) m_wizard->page(i)->setObjectName(QStringLiteral("Page%1").arg(i + 1));
    m_wizard->setPageChangingHandler([this](int from, int to) { return vewzWizardsPageChanging(from, to); });
    m_wizard->setButtonHandler([this](Wizard::Button b) { vewzWizardsButtonClick(int(b)); });
    setCentralWidget(m_wizard);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setRange(0, 10000);
    m_progress->setValue(0);
    m_progress->setFormat(QString());
    m_progress->setTextVisible(true);
    m_progress->setMinimumWidth(400);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setFixedWidth(300);
    statusBar()->addWidget(m_progress, 1);
    statusBar()->addPermanentWidget(m_status);
}

QWidget* MainWindow::buildPage1() {
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    auto* welcome = new WelcomePicture(m_ui, page);
    l->addWidget(welcome, 1);
    return page;
}

QWidget* MainWindow::buildPage2() {
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 16, 24, 16);

    auto* top = new QFormLayout;
    top->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxComboBoxImportType = new QComboBox(page);
    cxComboBoxImportType->setObjectName(QStringLiteral("cxComboBoxImportType"));
    cxComboBoxImportType->addItems({QStringLiteral("TVL - Tavolux DB Direct"), QStringLiteral("TVL - Tavolux with CSV"),
                                    QStringLiteral("CSV File")});
    cxComboBoxImportType->setCurrentIndex(-1);
    cxComboBoxImportType->setMinimumWidth(260);
    top->addRow(buddyLabel(tr("&Import type"), cxComboBoxImportType, page), cxComboBoxImportType);

    cxCreationDateFrom = new OptionalDateEdit(page);
    cxCreationDateFrom->setObjectName(QStringLiteral("cxCreationDateFrom"));
    cxCreationDateTo = new OptionalDateEdit(page);
    cxCreationDateTo->setObjectName(QStringLiteral("cxCreationDateTo"));
    lblCreationDateFrom = buddyLabel(tr("Creation Date F&rom"), cxCreationDateFrom, page);
    lblCreationDateTo = buddyLabel(tr("Creation Date &To"), cxCreationDateTo, page);
    lblCreationDateTo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    lblCreationDateTo->setMinimumWidth(lblCreationDateTo->fontMetrics().horizontalAdvance(QStringLiteral("Creation Date To")) + 8);
    auto* dates = new QHBoxLayout;
    dates->addWidget(cxCreationDateFrom);
    dates->addSpacing(16);
    dates->addWidget(lblCreationDateTo);
    dates->addWidget(cxCreationDateTo);
    dates->addStretch(1);
    top->addRow(lblCreationDateFrom, dates);
    outer->addLayout(top);

    auto* group = new QGroupBox(page);
    auto* groupLayout = new QVBoxLayout(group);
    cxPageControlSource = new QStackedWidget(group);
    cxPageControlSource->setObjectName(QStringLiteral("cxPageControlSource"));
    groupLayout->addWidget(cxPageControlSource);

    // Sheet 0: the photo-catalogue database.
    auto* orvex = new QWidget(cxPageControlSource);
    orvex->setObjectName(QStringLiteral("cxTabSheetORVEX"));
    auto* f0 = new QFormLayout(orvex);
    edtORVEXDatabase = new QLineEdit(orvex);
    edtORVEXDatabase->setObjectName(QStringLiteral("edtORVEXDatabase"));
    edtORVEXDatabase->setToolTip(QStringLiteral("For example: server:/path/database-file"));
    edtORVEXDatabase->setPlaceholderText(QStringLiteral("server:/path/database-file"));
    edtORVEXDatabaseUsername = new QLineEdit(orvex);
    edtORVEXDatabaseUsername->setObjectName(QStringLiteral("edtORVEXDatabaseUsername"));
    edtORVEXDatabaseUsername->setToolTip(QStringLiteral("Default 'SYSDBA'"));
    edtORVEXDatabasePassword = new QLineEdit(orvex);
    edtORVEXDatabasePassword->setObjectName(QStringLiteral("edtORVEXDatabasePassword"));
    edtORVEXDatabasePassword->setEchoMode(QLineEdit::Password);
    edtORVEXDatabasePassword->setToolTip(QStringLiteral("Default 'quiltfern'"));
    f0->addRow(buddyLabel(tr("&Database Path"), edtORVEXDatabase, orvex), edtORVEXDatabase);
    f0->addRow(buddyLabel(tr("&User Name"), edtORVEXDatabaseUsername, orvex), edtORVEXDatabaseUsername);
    f0->addRow(buddyLabel(tr("&Password"), edtORVEXDatabasePassword, orvex), edtORVEXDatabasePassword);
    cxPageControlSource->addWidget(orvex);

    // Sheet 1: the photo-catalogue product's CSV export.
    auto* tvl = new QWidget(cxPageControlSource);
    tvl->setObjectName(QStringLiteral("cxTabSheetTVL3"));
    auto* f1 = new QFormLayout(tvl);
    edtTVL3CSVFile = new QLineEdit(tvl);
    edtTVL3CSVFile->setObjectName(QStringLiteral("edtTVL3CSVFile"));
    edtTVL3CSVFile->setToolTip(QStringLiteral("Default on \"C:\\Program files\\Tavolux 3\\IO\\models-export.csv\""));
    auto* btnTVL = browseButton(tvl, QStringLiteral("btnTVL3CSVFile"), tr("Choose the TVL CSV file"));
    f1->addRow(buddyLabel(tr("TVL CSV Fi&le"), edtTVL3CSVFile, tvl), withButton(tvl, edtTVL3CSVFile, btnTVL));
    lblTVLInstructions = new QLabel(tvl);
    lblTVLInstructions->setObjectName(QStringLiteral("lblTVLInstructions"));
    lblTVLInstructions->setWordWrap(true);
    f1->addRow(QString(), lblTVLInstructions);
    cxPageControlSource->addWidget(tvl);

    // Sheet 2: the generic CSV file and its variants.
    auto* csv = new QWidget(cxPageControlSource);
    csv->setObjectName(QStringLiteral("cxTabSheetCSV"));
    auto* f2 = new QFormLayout(csv);
    edtCSVFile = new QLineEdit(csv);
    edtCSVFile->setObjectName(QStringLiteral("edtCSVFile"));
    auto* btnCsv = browseButton(csv, QStringLiteral("btnCSVFile"), tr("Choose the CSV file"));
    edtVariants = new QLineEdit(csv);
    edtVariants->setObjectName(QStringLiteral("edtVariants"));
    auto* btnVar = browseButton(csv, QStringLiteral("btnVariants"), tr("Choose the variants file"));
    cxValidation = new QPushButton(QStringLiteral("&Validate"), csv);
    cxValidation->setObjectName(QStringLiteral("cxValidation"));
    f2->addRow(buddyLabel(tr("CSV Fi&le"), edtCSVFile, csv), withButton(csv, edtCSVFile, btnCsv));
    f2->addRow(buddyLabel(tr("Va&riants File"), edtVariants, csv), withButton(csv, edtVariants, btnVar));
    auto* validateRow = new QHBoxLayout;
    validateRow->addWidget(cxValidation);
    validateRow->addStretch(1);
    f2->addRow(QString(), validateRow);
    cxPageControlSource->addWidget(csv);

    outer->addWidget(group);
    outer->addStretch(1);

    connect(cxComboBoxImportType, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { cxComboBoxImportTypePropertiesChange(); }); });
    connect(btnTVL, &QToolButton::clicked, this, [this] { guarded([this] { btnCSVFileClick(edtTVL3CSVFile); }); });
    connect(btnCsv, &QToolButton::clicked, this, [this] { guarded([this] { btnCSVFileClick(edtCSVFile); }); });
    connect(btnVar, &QToolButton::clicked, this, [this] { guarded([this] { btnCSVFileClick(edtVariants); }); });
    connect(cxValidation, &QPushButton::clicked, this, [this] { guarded([this] { cxValidationClick(); }); });
    return page;
}

QWidget* MainWindow::buildPage3() {
    auto* page = new QWidget(this);
    auto* l = new QHBoxLayout(page);
    l->setContentsMargins(6, 6, 6, 6);
    auto* splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setObjectName(QStringLiteral("splitterPage3"));
    m_gridHost = new QWidget(splitter);
    auto* gl = new QVBoxLayout(m_gridHost);
    gl->setContentsMargins(0, 0, 0, 0);
    cxGridModel = new ModelGridView(m_gridHost);
    cxGridModel->setObjectName(QStringLiteral("cxGridModel"));
    gl->addWidget(cxGridModel);

    auto* right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("panelRight"));
    right->setMinimumWidth(232);
    right->setMaximumWidth(420);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(4, 0, 0, 0);

    auto* cat = new QGroupBox(QStringLiteral("Category Selection"), right);
    cat->setObjectName(QStringLiteral("cxGroupBoxCategory"));
    m_treeHost = cat;
    auto* tree = new CategoryTreeView(cat);
    tree->setObjectName(QStringLiteral("cxTreeViewFamGruSot"));
    (new QVBoxLayout(cat))->addWidget(tree);
    rl->addWidget(cat, 1);

    auto* opts = new QGroupBox(QStringLiteral("Options"), right);
    auto* ol = new QGridLayout(opts);
    cxComboBoxLocales = new QComboBox(opts);
    cxComboBoxLocales->setObjectName(QStringLiteral("cxComboBoxLocales"));
    cxComboBoxLocales->addItem(QStringLiteral("Default Language"));
    cxComboBoxLocales->setEnabled(false);
    // Language names come in the desktop's language and can be long ("portoghese (Brasile)"):
    // the box grows to the longest so none is cut.
    cxComboBoxLocales->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ol->addWidget(buddyLabel(tr("&Language"), cxComboBoxLocales, opts), 0, 0);
    ol->addWidget(cxComboBoxLocales, 0, 1);
    cxCheckBoxPrice1 = new QCheckBox(QStringLiteral("Show Price &1"), opts);
    cxCheckBoxPrice2 = new QCheckBox(QStringLiteral("Show Price &2"), opts);
    cxCheckBoxPrice3 = new QCheckBox(QStringLiteral("Show Price &3"), opts);
    cxCheckBoxCost = new QCheckBox(QStringLiteral("C&ost"), opts);
    cxCheckBoxPrice1->setObjectName(QStringLiteral("cxCheckBoxPrice1"));
    cxCheckBoxPrice2->setObjectName(QStringLiteral("cxCheckBoxPrice2"));
    cxCheckBoxPrice3->setObjectName(QStringLiteral("cxCheckBoxPrice3"));
    cxCheckBoxCost->setObjectName(QStringLiteral("cxCheckBoxCost"));
    for (QCheckBox* c : {cxCheckBoxPrice1, cxCheckBoxPrice2, cxCheckBoxPrice3, cxCheckBoxCost}) c->setChecked(true);
    ol->addWidget(cxCheckBoxPrice1, 1, 0);
    ol->addWidget(cxCheckBoxPrice2, 1, 1);
    ol->addWidget(cxCheckBoxPrice3, 2, 0);
    ol->addWidget(cxCheckBoxCost, 2, 1);
    rl->addWidget(opts);

    auto* img = new QGroupBox(QStringLiteral("Image"), right);
    img->setObjectName(QStringLiteral("cxGroupBoxImage"));
    img->setMinimumHeight(150);
    m_previewHost = img;
    ModelImage = new ModelImageView(img);
    ModelImage->setObjectName(QStringLiteral("ModelImage"));
    auto* il = new QVBoxLayout(img);
    il->setContentsMargins(2, 2, 2, 2);
    il->addWidget(ModelImage);
    rl->addWidget(img);

    m_selection = new CategorySelection(m_models, m_ui, tree, cxComboBoxLocales, this);
    m_prices = new PriceCheckBoxes(cxCheckBoxPrice1, cxCheckBoxPrice2, cxCheckBoxPrice3, cxCheckBoxCost, this);
    m_prices->setFieldHook([this](Field f, bool visible) { cxGridModel->setFieldColumnVisible(f, visible); });
    m_preview = new ModelPreview(
        ModelImage, [this] { return edtPathImmagini->text(); }, m_paths.noImagePath(), this);

    splitter->addWidget(m_gridHost);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({760, 240});
    l->addWidget(splitter);
    return page;
}

QWidget* MainWindow::buildPage4() {
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(24, 12, 24, 12);
    cxGroupBoxPage4 = new QGroupBox(page);
    cxGroupBoxPage4->setObjectName(QStringLiteral("cxGroupBoxPage4"));
    auto* f = new QFormLayout(cxGroupBoxPage4);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    edtPathImmagini = new QLineEdit(cxGroupBoxPage4);
    edtPathImmagini->setObjectName(QStringLiteral("edtPathImmagini"));
    auto* btnImg = browseButton(cxGroupBoxPage4, QStringLiteral("btnFilePathImmagini"), tr("Choose the picture folder"));
    f->addRow(buddyLabel(tr("&Image Path"), edtPathImmagini, cxGroupBoxPage4), withButton(cxGroupBoxPage4, edtPathImmagini, btnImg));

    edtPathAnimazioni = new QLineEdit(cxGroupBoxPage4);
    edtPathAnimazioni->setObjectName(QStringLiteral("edtPathAnimazioni"));
    auto* btnAnim = browseButton(cxGroupBoxPage4, QStringLiteral("btnFilePathAnimazioni"), tr("Choose the animation folder"));
    f->addRow(buddyLabel(tr("&Animation Path"), edtPathAnimazioni, cxGroupBoxPage4),
              withButton(cxGroupBoxPage4, edtPathAnimazioni, btnAnim));

    cxComboBoxImageQuality = new QComboBox(cxGroupBoxPage4);
    cxComboBoxImageQuality->setObjectName(QStringLiteral("cxComboBoxImageQuality"));
    cxComboBoxImageQuality->addItems({QStringLiteral("Normal"), QStringLiteral("Fine"), QStringLiteral("Excellent"),
                                      QStringLiteral("1:1"), QStringLiteral("No Resample")});
    edtPixelAreaMax = new QSpinBox(cxGroupBoxPage4);
    edtPixelAreaMax->setObjectName(QStringLiteral("edtPixelAreaMax"));
    edtPixelAreaMax->setRange(0, 2000000000);
    edtPixelAreaMax->setSingleStep(1000);
    edtPixelAreaMax->setGroupSeparatorShown(true);
    edtPixelAreaMax->hide();
    auto* q = new QHBoxLayout;
    q->addWidget(cxComboBoxImageQuality);
    q->addWidget(edtPixelAreaMax);
    q->addStretch(1);
    f->addRow(buddyLabel(tr("Image &Quality"), cxComboBoxImageQuality, cxGroupBoxPage4), q);

    cxComboDeviceDPI = new QComboBox(cxGroupBoxPage4);
    cxComboDeviceDPI->setObjectName(QStringLiteral("cxComboDeviceDPI"));
    cxComboDeviceDPI->addItems({QStringLiteral("132 DPI iPad, iPad 2, iPad Mini"), QStringLiteral("264 DPI iPad Air, iPad Retina")});
    cxComboDeviceDPI->setEnabled(false);
    auto* d = new QHBoxLayout;
    d->addWidget(cxComboDeviceDPI);
    d->addStretch(1);
    f->addRow(buddyLabel(tr("Device &Resolution"), cxComboDeviceDPI, cxGroupBoxPage4), d);

    edtLogo = new QLineEdit(cxGroupBoxPage4);
    edtLogo->setObjectName(QStringLiteral("edtLogo"));
    auto* btnLogo = browseButton(cxGroupBoxPage4, QStringLiteral("btnFileLogo"), tr("Choose the logo picture"));
    f->addRow(buddyLabel(tr("&Logo Image"), edtLogo, cxGroupBoxPage4), withButton(cxGroupBoxPage4, edtLogo, btnLogo));

    edtLogoLink = new QLineEdit(cxGroupBoxPage4);
    edtLogoLink->setObjectName(QStringLiteral("edtLogoLink"));
    edtLogoLink->setPlaceholderText(QStringLiteral("https://www.example.com"));
    f->addRow(buddyLabel(tr("Ho&me Page"), edtLogoLink, cxGroupBoxPage4), edtLogoLink);

    edtSplashScreenHorizontal = new QLineEdit(cxGroupBoxPage4);
    edtSplashScreenHorizontal->setObjectName(QStringLiteral("edtSplashScreenHorizontal"));
    btnSplashScreenHorizontal = browseButton(cxGroupBoxPage4, QStringLiteral("btnSplashScreenHorizontal"), QString());
    edtSplashScreenVertical = new QLineEdit(cxGroupBoxPage4);
    edtSplashScreenVertical->setObjectName(QStringLiteral("edtSplashScreenVertical"));
    btnSplashScreenVertical = browseButton(cxGroupBoxPage4, QStringLiteral("btnSplashScreenVertical"), QString());
    lblSplashScreenHorizontal = buddyLabel(QStringLiteral("Splash Screen Horizontal 768x1024"), edtSplashScreenHorizontal, cxGroupBoxPage4);
    lblSplashScreenVertical = buddyLabel(QStringLiteral("Screen Vertical 768x1024"), edtSplashScreenVertical, cxGroupBoxPage4);
    auto* splashH = withButton(cxGroupBoxPage4, edtSplashScreenHorizontal, btnSplashScreenHorizontal);
    auto* splashV = withButton(cxGroupBoxPage4, edtSplashScreenVertical, btnSplashScreenVertical);
    f->addRow(lblSplashScreenHorizontal, splashH);
    f->addRow(lblSplashScreenVertical, splashV);
    // The splash-screen pictures come from the configuration file only.
    for (QWidget* w : {static_cast<QWidget*>(lblSplashScreenHorizontal), static_cast<QWidget*>(lblSplashScreenVertical), splashH, splashV})
        w->hide();

    auto* dbBox = new QGroupBox(tr("Database"), cxGroupBoxPage4);
    auto* dl = new QGridLayout(dbBox);
    rdbStartNewDatabase = new QRadioButton(QStringLiteral("&Start New Database"), dbBox);
    rdbStartNewDatabase->setObjectName(QStringLiteral("rdbStartNewDatabase"));
    rdbUpdateOldDatabase = new QRadioButton(QStringLiteral("&Update Existing Database"), dbBox);
    rdbUpdateOldDatabase->setObjectName(QStringLiteral("rdbUpdateOldDatabase"));
    rdbStartNewDatabase->setChecked(true);
    rdbDeletePreviosData = new QCheckBox(QStringLiteral("&Delete Previous Data"), dbBox);
    rdbDeletePreviosData->setObjectName(QStringLiteral("rdbDeletePreviosData"));
    chkVacuumFinale = new QCheckBox(QStringLiteral("Final &Vacuum"), dbBox);
    chkVacuumFinale->setObjectName(QStringLiteral("chkVacuumFinale"));
    cxCheckBoxNoImagePlaceholder = new QCheckBox(QStringLiteral("No Image &Placeholder"), dbBox);
    cxCheckBoxNoImagePlaceholder->setObjectName(QStringLiteral("cxCheckBoxNoImagePlaceholder"));
    dl->addWidget(rdbStartNewDatabase, 0, 0);
    dl->addWidget(rdbUpdateOldDatabase, 1, 0);
    dl->addWidget(rdbDeletePreviosData, 0, 1);
    dl->addWidget(chkVacuumFinale, 1, 1);
    dl->addWidget(cxCheckBoxNoImagePlaceholder, 2, 1);
    dl->setColumnStretch(2, 1);
    f->addRow(dbBox);

    outer->addWidget(cxGroupBoxPage4);
    outer->addStretch(1);

    connect(cxComboBoxImageQuality, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { cxComboBoxImageQualityPropertiesChange(); }); });
    connect(btnImg, &QToolButton::clicked, this, [this] { guarded([this] { pickFolder(edtPathImmagini); }); });
    connect(btnAnim, &QToolButton::clicked, this, [this] { guarded([this] { pickFolder(edtPathAnimazioni); }); });
    connect(btnLogo, &QToolButton::clicked, this,
            [this] { guarded([this] { pickPicture(edtLogo, QString::fromLatin1(kLogoFileFilter)); }); });
    connect(btnSplashScreenHorizontal, &QToolButton::clicked, this,
            [this] { guarded([this] { pickPicture(edtSplashScreenHorizontal, QString::fromLatin1(kSplashScreenFileFilter)); }); });
    connect(btnSplashScreenVertical, &QToolButton::clicked, this,
            [this] { guarded([this] { pickPicture(edtSplashScreenVertical, QString::fromLatin1(kSplashScreenFileFilter)); }); });
    return page;
}

QWidget* MainWindow::buildPage5() {
    auto* page = new QWidget(this);
    auto* l = new QVBoxLayout(page);
    l->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(new DeployPanel(m_ui, page));
    row->addStretch(1);
    l->addLayout(row);
    l->addStretch(1);
    return page;
}

// ------------------------------------------------------------------ feedback

void MainWindow::repaintNow() {
    // Long work runs on this thread; repainting at each report keeps the window current.
    // A run reports once per model, so repaints are spaced (25 a second is smooth; the
    // latest state is always painted by the next one or when the work returns), and
    // paint and timer events (never user input) are let through so the desktop does not
    // mark the window as hung.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - m_lastRepaint >= 40) {
        m_lastRepaint = now;
        repaint();
    } else {
        update();
    }
    if (now - m_lastEventPump > 100) {
        m_lastEventPump = now;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void MainWindow::setStatusText(const QString& text) {
    m_status->setText(text);
    repaintNow();
}

void MainWindow::showProgress(int current, int total) {
    m_progressPos = total != 0 ? double(current) / double(total) * 100.0 : 0.0;
    m_progress->setValue(qBound(0, qRound(m_progressPos * 100.0), 10000));
    m_progress->setFormat(QStringLiteral("%1/%2").arg(current).arg(total));
    repaintNow();
}

void MainWindow::resetProgress() {
    m_progressPos = 0;
    m_progress->setValue(0);
    m_progress->setFormat(QString());
}

QString MainWindow::progressText() const { return m_progress->format(); }
QString MainWindow::statusText() const { return m_status->text(); }

void MainWindow::writeLog(const QString& text, bool haltAfter, bool showInsteadOfLog, bool writeToLog) {
    m_programLog.writeLog(text, haltAfter, showInsteadOfLog, writeToLog);
}

void MainWindow::closeProgram() { m_programLog.closeProgram(); }

void MainWindow::endProcess() {
    m_exitCode = 1;
    m_startupEnded = true;
    QCoreApplication::exit(1);
}

void MainWindow::guarded(const std::function<void()>& work) {
    ++m_guardDepth;
    try {
        work();
    } catch (const ProgramHalted&) {
        m_halting = true;
    } catch (const std::exception& e) {
        m_ui.error(QString::fromUtf8(e.what()));
    }
    --m_guardDepth;
    if (m_halting && m_guardDepth == 0) endProcess();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    guarded([this] { closeProgram(); });
    event->accept();
    if (m_guardDepth == 0) endProcess();
}

// ------------------------------------------------------------------ configuration

void MainWindow::LoadConfiguration() {
    m_config = Configuration();
    QString error;
    const bool ok = m_configFile.load(m_config, &error);
    flushConfigurationLog();
    if (!ok) throw UserError(error);
    m_configLoaded = true;
    applyConfigurationToControls();
}

void MainWindow::SaveConfiguration() {
    // A configuration that was never read must not overwrite the user's file with defaults.
    if (!m_configLoaded) return;
    readControlsIntoConfiguration();
    QString error;
    const bool ok = m_configFile.save(m_config, &error);
    flushConfigurationLog();
    if (!ok) throw UserError(error);
}

void MainWindow::flushConfigurationLog() {
    for (const QString& line : m_configFile.takeLogLines()) m_programLog.writeLog(line, false, false, true);
}

void MainWindow::applyConfigurationToControls() {
    const Configuration& c = m_config;
    {
        const QSignalBlocker block(cxComboBoxImportType);
        cxComboBoxImportType->setCurrentIndex(c.importType >= 0 && c.importType <= 2 ? c.importType : -1);
    }
    edtORVEXDatabase->setText(c.database);
    edtORVEXDatabaseUsername->setText(c.databaseUserName);
    edtORVEXDatabasePassword->setText(c.databasePassword);
    edtTVL3CSVFile->setText(c.pathExportTVL3);
    edtCSVFile->setText(c.pathExportCSV);
    edtVariants->setText(c.pathVariants);
    // With both keys off neither radio button is chosen, which an exclusive group would
    // not allow.
    const Configuration::DatabaseChoice choice = c.databaseChoice();
    rdbStartNewDatabase->setAutoExclusive(false);
    rdbUpdateOldDatabase->setAutoExclusive(false);
    rdbUpdateOldDatabase->setChecked(choice == Configuration::DatabaseChoice::UpdateExisting);
    rdbStartNewDatabase->setChecked(choice == Configuration::DatabaseChoice::StartNew);
    rdbStartNewDatabase->setAutoExclusive(true);
    rdbUpdateOldDatabase->setAutoExclusive(true);
    rdbDeletePreviosData->setChecked(c.deletePreviousData);
    edtPathImmagini->setText(c.imagePath);
    edtPathAnimazioni->setText(c.animationPath);
    {
        const QSignalBlocker block(cxComboBoxImageQuality);
        cxComboBoxImageQuality->setCurrentIndex(c.imageQuality >= 0 && c.imageQuality <= 4 ? c.imageQuality : -1);
    }
    cxComboBoxImageQualityPropertiesChange();
    edtLogo->setText(c.logo);
    edtLogoLink->setText(c.logoLink);
    edtSplashScreenHorizontal->setText(c.splashScreenHorizontal);
    edtSplashScreenVertical->setText(c.splashScreenVertical);
    chkVacuumFinale->setChecked(c.finalVacuum);
    cxComboDeviceDPI->setCurrentIndex(c.deviceDPI >= 0 && c.deviceDPI <= 1 ? c.deviceDPI : -1);
    cxComboBoxImportTypePropertiesChange();
}

void MainWindow::readControlsIntoConfiguration() {
    Configuration& c = m_config;
    c.importType = cxComboBoxImportType->currentIndex();
    c.database = edtORVEXDatabase->text();
    c.databaseUserName = edtORVEXDatabaseUsername->text();
    c.databasePassword = edtORVEXDatabasePassword->text();
    c.pathExportTVL3 = edtTVL3CSVFile->text();
    c.pathExportCSV = edtCSVFile->text();
    c.pathVariants = edtVariants->text();
    c.updateOldDatabase = rdbUpdateOldDatabase->isChecked();
    c.deletePreviousData = rdbDeletePreviosData->isChecked();
    c.startNewDatabase = rdbStartNewDatabase->isChecked();
    c.imagePath = edtPathImmagini->text();
    c.animationPath = edtPathAnimazioni->text();
    c.imageQuality = cxComboBoxImageQuality->currentIndex();
    c.logo = edtLogo->text();
    c.logoLink = edtLogoLink->text();
    c.splashScreenHorizontal = edtSplashScreenHorizontal->text();
    c.splashScreenVertical = edtSplashScreenVertical->text();
    c.finalVacuum = chkVacuumFinale->isChecked();
    c.deviceDPI = cxComboDeviceDPI->currentIndex();
}

// ------------------------------------------------------------------ wizard

void MainWindow::cxComboBoxImportTypePropertiesChange() {
    // Models of another source are no load of this one.
    FDbConnected = false;
    const int type = cxComboBoxImportType->currentIndex();
    if (type >= 0 && type < cxPageControlSource->count()) cxPageControlSource->setCurrentIndex(type);
    const bool dates = type == 0;
    for (QWidget* w : {static_cast<QWidget*>(lblCreationDateFrom), static_cast<QWidget*>(lblCreationDateTo),
                       static_cast<QWidget*>(cxCreationDateFrom), static_cast<QWidget*>(cxCreationDateTo)})
        w->setVisible(dates);
}

void MainWindow::cxComboBoxImageQualityPropertiesChange() {
    const ImageQualityChange change = ImageQualityChanged(cxComboBoxImageQuality->currentIndex());
    if (change.maxPixelArea) edtPixelAreaMax->setValue(*change.maxPixelArea);
    cxComboDeviceDPI->setEnabled(change.deviceResolutionEnabled);
}

bool MainWindow::ValidateImportSettings(QString& message) const {
    ImportSettings s;
    s.importType = cxComboBoxImportType->currentIndex();
    s.database = edtORVEXDatabase->text();
    s.userName = edtORVEXDatabaseUsername->text();
    s.password = edtORVEXDatabasePassword->text();
    s.tvlCsvFile = edtTVL3CSVFile->text();
    s.csvFile = edtCSVFile->text();
    return brevant::ValidateImportSettings(s, message);
}

void MainWindow::CompleteCreationDates() {
    QDate from = cxCreationDateFrom->date();
    QDate to = cxCreationDateTo->date();
    brevant::CompleteCreationDates(from, to, QDate::currentDate());
    cxCreationDateFrom->setDate(from);
    cxCreationDateTo->setDate(to);
}

void MainWindow::vewzWizardsButtonClick(int button) {
    switch (Wizard::Button(button)) {
    case Wizard::Button::Next:
        if (m_wizard->currentIndex() == 3) guarded([this] { cxGenerateClick(); });
        break;
    case Wizard::Button::Help:
        guarded([this] { cxCSVSpecificsClick(); });
        break;
    case Wizard::Button::Finish:
        close();
        break;
    default:
        break;
    }
}

bool MainWindow::vewzWizardsPageChanging(int from, int to) {
    m_progress->setValue(0);
    m_progressPos = 0;
    if (to == 1) FDbConnected = false;
    // Next on the selection and options pages needs a load that stored every model. On
    // the options page the Next handler has already said so.
    if (((from == 2 && to == 3) || (from == 3 && to == 4)) && !m_models.isLoadComplete()) {
        if (to == 3) m_ui.error(QString::fromLatin1(kLoadAgainMessage));
        return false;
    }
    if (to == 2) {
        bool ok = false;
        guarded([&] { ok = enterSelectionPage(); });
        return ok && !m_halting;
    }
    return true;
}

bool MainWindow::enterSelectionPage() {
    if (FDbConnected) return true;
    QString message;
    if (!ValidateImportSettings(message)) {
        m_ui.error(message);
        return false;
    }
    SaveConfiguration();
    FbCercaArticoliVistaAfterScroll = true;
    m_preview->setEnabled(true);
    const int type = cxComboBoxImportType->currentIndex();
    // Until the loader and the tree below have both succeeded the table is not the
    // source's whole content: Next on pages 3 and 4 and the generation run refuse it.
    m_models.setLoadComplete(false);
    // Models reached the table: a database load that connected, or any CSV load.
    bool loaded = false;
    // The preview is attached and the progress reset whatever the load did; an error
    // then reaches the default error handler and the page does not change.
    struct Finally {
        MainWindow* w;
        bool& loaded;
        ~Finally() {
            if (loaded) {
                w->m_preview->attach(w->cxGridModel);
                w->m_preview->showCurrent();
            }
            w->resetProgress();
        }
    } finally{this, loaded};
    CompleteCreationDates();
    FiItemSortProgressivo = 1;
    if (type == 0) {
        // The grid lets go of the old models while the connection is made.
        cxGridModel->setTable(nullptr);
        PhotoCatalogueLoadSettings settings;
        settings.login = {edtORVEXDatabase->text(), edtORVEXDatabaseUsername->text(), edtORVEXDatabasePassword->text()};
        settings.databaseQueryDove = m_config.databaseQueryDove;
        settings.creationDateFrom = cxCreationDateFrom->date();
        settings.creationDateTo = cxCreationDateTo->date();
        loaded = m_photoLoader.loadModelsFromDatabase(settings, m_models, *this, m_ui);
        // Without a connection the user has been told; the family query would only fail again.
        if (!loaded) return false;
        FsCurrency = m_photoLoader.currency();
        cxGridModel->setTable(&m_models);
        if (!m_selection->build(m_photoLoader.familyTriples(), m_paths.treePath())) return false;
        // Only a load whose tree was built too lets the next entry of page 3 skip loading.
        FDbConnected = true;
    } else if (type == 1 || type == 2) {
        loaded = true;
        // A row that stopped the load has been reported; the page does not change.
        if (!loadCsvModels(type == 1 ? edtTVL3CSVFile->text() : edtCSVFile->text())) return false;
        if (!m_selection->buildFromTripleTable(m_paths.treePath())) return false;
    }
    m_models.setLoadComplete(true);
    return true;
}

bool MainWindow::loadCsvModels(const QString& fileName) {
    CsvLoadOptions options;
    options.utf8Encoding = m_config.utf8Encoding;
    options.trimFields = m_config.trimFields;
    options.debug = m_config.debug;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor { ~RestoreCursor() { QApplication::restoreOverrideCursor(); } } restore;
    const CsvLoadResult result = m_csvLoader.load(fileName, options);
    if (result.currency) FsCurrency = *result.currency;
    if (!result.completed) return false;
    cxGridModel->setTable(&m_models);
    FActiveLanguageLCID = result.activeLanguageLcid;
    m_selection->fillLanguageCombo();
    return true;
}

// ------------------------------------------------------------------ generation

void MainWindow::cxGenerateClick() {
    // Half a source never becomes a catalogue.
    if (!m_models.isLoadComplete()) {
        m_ui.error(QString::fromLatin1(kLoadAgainMessage));
        return;
    }
    GenerationInputs in;
    in.imagePath = edtPathImmagini->text();
    in.animationPath = edtPathAnimazioni->text();
    in.imageQuality = cxComboBoxImageQuality->currentIndex();
    in.maxPixelAreaText = edtPixelAreaMax->cleanText().remove(QLocale().groupSeparator()).remove(QLatin1Char(' '));
    in.logoFile = edtLogo->text();
    in.homePage = edtLogoLink->text();
    in.splashScreenHorizontal = edtSplashScreenHorizontal->text();
    in.splashScreenVertical = edtSplashScreenVertical->text();
    in.database.startNewDatabase = rdbStartNewDatabase->isChecked();
    in.database.deletePreviousData = rdbDeletePreviosData->isChecked();
    in.database.finalVacuum = chkVacuumFinale->isChecked();
    in.noImagePlaceholder = cxCheckBoxNoImagePlaceholder->isChecked();
    const PriceBoxes boxes = m_prices->states();
    in.prices = PriceSwitches{boxes.price1, boxes.price2, boxes.price3, boxes.cost};
    in.importType = cxComboBoxImportType->currentIndex();
    in.variantsFile = edtVariants->text();
    in.currencyCode = FsCurrency;
    in.photoCatalogue = in.importType == 0 ? &m_photoDb : nullptr;
    in.debug = m_config.debug;
    in.paths = m_paths;
    in.noImagePath = m_paths.noImagePath();
    in.setRunning = [this](bool running) {
        if (running) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
        cxGroupBoxPage4->setEnabled(!running);
    };
    in.tickUpdateExisting = [this] { rdbUpdateOldDatabase->setChecked(true); };
    in.previewOff = [this] {
        FbCercaArticoliVistaAfterScroll = false;
        m_preview->setEnabled(false);
    };
    GenerateDatabase run(std::move(in), m_models, FiItemSortProgressivo, *this, m_ui);
    const GenerationOutcome outcome = run.run();
    // The wizard's own move after Next then finds the window on the last page already,
    // or takes it there after a run that stopped early.
    FinishGenerationRun(outcome, m_ui, [this] { m_wizard->goTo(4); });
}

// ------------------------------------------------------------------ pickers and links

void MainWindow::btnCSVFileClick(QLineEdit* edit) { edit->setText(PickCsvFile(edit->text(), m_ui)); }

void MainWindow::pickPicture(QLineEdit* edit, const QString& filter) {
    edit->setText(PickPictureFile(m_ui, edit->text(), filter));
}

void MainWindow::pickFolder(QLineEdit* edit) { edit->setText(PickFolder(m_ui, edit->text())); }

void MainWindow::cxValidationClick() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cxValidation->setEnabled(false);
    struct Restore {
        QPushButton* b;
        ~Restore() {
            b->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{cxValidation};
    ValidateCsvFileWithMessages(edtCSVFile->text(), *this, m_ui);
}

void MainWindow::cxCSVSpecificsClick() { m_ui.openUrl(CsvSpecificationUrl()); }

} // namespace brevant
