/*
 * The wizard's options page: it lays out the picture and animation folders, the image quality, the
 * device resolution, the logo and home page, hidden splash-screen fields and the database choices
 * inside a scroll area, with a run-check panel below them. applyConfiguration loads a
 * Configuration into the controls and readConfiguration writes them back. Changes to the folders,
 * the quality and the database options signal the run-check panel. A change of quality also goes
 * through the window's guard to update the hidden pixel-area box and to enable or disable the
 * device resolution.
 */
#include "OptionsPage.h"

#include "PageWidgets.h"
#include "PathField.h"
#include "catalogue/FinishingSteps.h"
#include "catalogue/Pictures.h"
#include "catalogue/widgets/RunCheckPanel.h"
#include "core/Configuration.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace brevant {

OptionsPage::OptionsPage(PlatformUi& ui, Guard guarded, QWidget* parent)
    : QWidget(parent), m_ui(ui), m_guarded(std::move(guarded)) {
    // On a small or scaled screen the page scrolls: squeezed, the layout would fold the
    // database options away to make room for the check below them.
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes from field to field (the area scrolls to each); the area itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(24, 12, 24, 12);
    m_optionsGroup = new QGroupBox(this);
    m_optionsGroup->setObjectName(QStringLiteral("cxGroupBoxPage4"));
    auto* f = new QFormLayout(m_optionsGroup);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Every path field shares the page's PlatformUi and guard, so its browse dialog and any errors
    // from it are handled the way the window handles them; each field is a child of the options
    // group.
    auto pathField = [this](const PathField::Names& names) { return new PathField(names, m_ui, m_guarded, m_optionsGroup); };
    m_imagePath = pathField({"edtPathImmagini", "btnFilePathImmagini", tr("Choose the picture folder"), PathKind::Folder});
    m_imagePath->edit()->setToolTip(tr("The folder the models' pictures are in: the picture names of the models are "
                                       "looked up below it."));
    f->addRow(buddyLabel(tr("&Image Path"), m_imagePath->edit(), m_optionsGroup), m_imagePath);

    m_animationPath = pathField({"edtPathAnimazioni", "btnFilePathAnimazioni", tr("Choose the animation folder"), PathKind::Folder});
    m_animationPath->edit()->setToolTip(tr("The folder of the models' animations, when they have any."));
    f->addRow(buddyLabel(tr("&Animation Path"), m_animationPath->edit(), m_optionsGroup), m_animationPath);

    m_imageQuality = new QComboBox(m_optionsGroup);
    m_imageQuality->setObjectName(QStringLiteral("cxComboBoxImageQuality"));
    // The item order is the stored value: the index is saved as imageQuality (0 Normal … 4 No
    // Resample) and loaded back by index, so inserting or reordering items changes what saved
    // configurations mean.
    m_imageQuality->addItems({tr("Normal"), tr("Fine"), tr("Excellent"), tr("1:1"), tr("No Resample")});
    m_imageQuality->setToolTip(tr("How large the pictures are stored in the catalogue. Normal, Fine and Excellent make "
                                  "large pictures smaller (about 0.5, 1 and 2 million pixels); 1:1 and No Resample "
                                  "keep every picture at its own size, which makes a larger catalogue."));
    // Hidden, it only holds the pixel limit that onImageQualityChanged sets from the chosen
    // quality; the range stays within int.
    m_maxPixelArea = new QSpinBox(m_optionsGroup);
    m_maxPixelArea->setObjectName(QStringLiteral("edtPixelAreaMax"));
    m_maxPixelArea->setRange(0, 2000000000);
    m_maxPixelArea->setSingleStep(1000);
    m_maxPixelArea->setGroupSeparatorShown(true);
    m_maxPixelArea->hide();
    auto* q = new QHBoxLayout;
    q->addWidget(m_imageQuality);
    q->addWidget(m_maxPixelArea);
    q->addStretch(1);
    f->addRow(buddyLabel(tr("Image &Quality"), m_imageQuality, m_optionsGroup), q);

    m_deviceDpi = new QComboBox(m_optionsGroup);
    m_deviceDpi->setObjectName(QStringLiteral("cxComboDeviceDPI"));
    // Index 0 or 1 is saved as deviceDPI. The box starts disabled; onImageQualityChanged decides
    // when it is enabled.
    m_deviceDpi->addItems({tr("132 DPI iPad, iPad 2, iPad Mini"), tr("264 DPI iPad Air, iPad Retina")});
    m_deviceDpi->setEnabled(false);
    m_deviceDpi->setToolTip(tr("The screen of the tablet the catalogue is for; chosen with the quality 1:1."));
    auto* d = new QHBoxLayout;
    d->addWidget(m_deviceDpi);
    d->addStretch(1);
    f->addRow(buddyLabel(tr("Device &Resolution"), m_deviceDpi, m_optionsGroup), d);

    m_logoFile = pathField({"edtLogo", "btnFileLogo", tr("Choose the logo picture"), PathKind::File, kLogoFileFilter});
    m_logoFile->edit()->setToolTip(tr("The shop's logo, a JPG or PNG picture, shown by the catalogue app."));
    f->addRow(buddyLabel(tr("&Logo Image"), m_logoFile->edit(), m_optionsGroup), m_logoFile);

    m_homePage = new QLineEdit(m_optionsGroup);
    m_homePage->setObjectName(QStringLiteral("edtLogoLink"));
    m_homePage->setPlaceholderText(tr("https://www.example.com"));
    m_homePage->setToolTip(tr("The address of the shop's web site, which the catalogue app opens from the logo."));
    f->addRow(buddyLabel(tr("Ho&me Page"), m_homePage, m_optionsGroup), m_homePage);

    // These fields pass no dialog title, since they stay hidden and are never browsed from the
    // page.
    m_splashHorizontal = pathField({"edtSplashScreenHorizontal", "btnSplashScreenHorizontal", QString(), PathKind::File, kSplashScreenFileFilter});
    m_splashVertical = pathField({"edtSplashScreenVertical", "btnSplashScreenVertical", QString(), PathKind::File, kSplashScreenFileFilter});
    m_splashHorizontalLabel = buddyLabel(tr("Splash Screen Horizontal 768x1024"), m_splashHorizontal->edit(), m_optionsGroup);
    m_splashVerticalLabel = buddyLabel(tr("Screen Vertical 768x1024"), m_splashVertical->edit(), m_optionsGroup);
    f->addRow(m_splashHorizontalLabel, m_splashHorizontal);
    f->addRow(m_splashVerticalLabel, m_splashVertical);
    // The splash-screen pictures come from the configuration file only.
    for (QWidget* w : std::initializer_list<QWidget*>{m_splashHorizontalLabel, m_splashVerticalLabel, m_splashHorizontal, m_splashVertical})
        w->hide();

    auto* dbBox = new QGroupBox(tr("Database"), m_optionsGroup);
    auto* dl = new QGridLayout(dbBox);
    m_startNewDatabase = new QRadioButton(tr("&Start New Database"), dbBox);
    m_startNewDatabase->setObjectName(QStringLiteral("rdbStartNewDatabase"));
    m_updateExistingDatabase = new QRadioButton(tr("&Update Existing Database"), dbBox);
    m_updateExistingDatabase->setObjectName(QStringLiteral("rdbUpdateOldDatabase"));
    // A fresh page starts with a new database chosen; applyConfiguration may later leave neither
    // button checked.
    m_startNewDatabase->setChecked(true);
    m_deletePreviousData = new QCheckBox(tr("&Delete Previous Data"), dbBox);
    m_deletePreviousData->setObjectName(QStringLiteral("rdbDeletePreviosData"));
    m_finalVacuum = new QCheckBox(tr("Final &Vacuum"), dbBox);
    m_finalVacuum->setObjectName(QStringLiteral("chkVacuumFinale"));
    m_noImagePlaceholder = new QCheckBox(tr("No Image &Placeholder"), dbBox);
    m_noImagePlaceholder->setObjectName(QStringLiteral("cxCheckBoxNoImagePlaceholder"));
    m_startNewDatabase->setToolTip(tr("Makes a new catalogue, which replaces the existing one (you are asked first)."));
    m_updateExistingDatabase->setToolTip(tr("Keeps the existing catalogue: new models are added, models already in it "
                                            "are updated and keep their pictures."));
    m_deletePreviousData->setToolTip(tr("Empties the catalogue of its models before writing the selected ones."));
    m_finalVacuum->setToolTip(tr("Makes the catalogue file as small as it can be at the end; the run takes a little "
                                 "longer."));
    m_noImagePlaceholder->setToolTip(tr("Models without a picture of their own get a plain picture of a ring in the "
                                        "catalogue, instead of none."));
    dl->addWidget(m_startNewDatabase, 0, 0);
    dl->addWidget(m_updateExistingDatabase, 1, 0);
    dl->addWidget(m_deletePreviousData, 0, 1);
    dl->addWidget(m_finalVacuum, 1, 1);
    dl->addWidget(m_noImagePlaceholder, 2, 1);
    // The stretch in the empty third column keeps the two columns of options packed to the left.
    dl->setColumnStretch(2, 1);
    f->addRow(dbBox);

    outer->addWidget(m_optionsGroup);
    // The panel sits outside the options group, so setRunning disables it separately.
    m_runCheck = new RunCheckPanel(this);
    outer->addWidget(m_runCheck);
    outer->addStretch(1);
    scroll->setWidget(content);
    page->addWidget(scroll);

    // What the check reads: the folders, the quality and the database options.
    for (PathField* field : {m_imagePath, m_animationPath})
        connect(field->edit(), &QLineEdit::textChanged, m_runCheck, &RunCheckPanel::optionsChanged);
    // A new quality index also changes what the run would do, so the panel reruns its check like
    // it does for the folders.
    connect(m_imageQuality, &QComboBox::currentIndexChanged, m_runCheck, &RunCheckPanel::optionsChanged);
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_startNewDatabase, m_updateExistingDatabase,
                                                                        m_deletePreviousData, m_finalVacuum,
                                                                        m_noImagePlaceholder})
        connect(b, &QAbstractButton::toggled, m_runCheck, &RunCheckPanel::optionsChanged);
    // A second connection on the same signal goes through the guard, so an error from
    // onImageQualityChanged is shown in a box rather than escaping the slot.
    connect(m_imageQuality, &QComboBox::currentIndexChanged, this,
            [this] { m_guarded([this] { onImageQualityChanged(); }); });
}

// The radio buttons are set in turn: updateExisting first, then startNew, and only then made
// exclusive again. Re-enabling exclusivity does not check a button, so a configuration with
// neither choice leaves both unchecked until the user picks one.
void OptionsPage::applyConfiguration(const Configuration& c) {
    // With both keys off neither radio button is chosen, which an exclusive group would
    // not allow.
    const Configuration::DatabaseChoice choice = c.databaseChoice();
    m_startNewDatabase->setAutoExclusive(false);
    m_updateExistingDatabase->setAutoExclusive(false);
    m_updateExistingDatabase->setChecked(choice == Configuration::DatabaseChoice::UpdateExisting);
    m_startNewDatabase->setChecked(choice == Configuration::DatabaseChoice::StartNew);
    m_startNewDatabase->setAutoExclusive(true);
    m_updateExistingDatabase->setAutoExclusive(true);
    m_deletePreviousData->setChecked(c.deletePreviousData);
    m_imagePath->setText(c.imagePath);
    m_animationPath->setText(c.animationPath);
    {
        // The blocker keeps this load from running the guarded quality handler and from signalling
        // the run-check panel. An index outside 0..4 (say 7) becomes -1, which leaves no item
        // selected; readConfiguration then saves -1.
        const QSignalBlocker block(m_imageQuality);
        m_imageQuality->setCurrentIndex(c.imageQuality >= 0 && c.imageQuality <= 4 ? c.imageQuality : -1);
    }
    // Because the signal was blocked, the handler is called directly, so the pixel-area box and
    // the device resolution follow the loaded quality.
    onImageQualityChanged();
    m_logoFile->setText(c.logo);
    m_homePage->setText(c.logoLink);
    m_splashHorizontal->setText(c.splashScreenHorizontal);
    m_splashVertical->setText(c.splashScreenVertical);
    m_finalVacuum->setChecked(c.finalVacuum);
    // No handler listens to this box, so no blocker is needed; out-of-range values give -1 as with
    // the quality.
    m_deviceDpi->setCurrentIndex(c.deviceDPI >= 0 && c.deviceDPI <= 1 ? c.deviceDPI : -1);
}

// Both database flags come from their own radio button, so both are false when neither is checked.
// An unselected combo box writes -1. The placeholder box is read back here although
// applyConfiguration never sets it.
void OptionsPage::readConfiguration(Configuration& c) const {
    c.updateOldDatabase = m_updateExistingDatabase->isChecked();
    c.deletePreviousData = m_deletePreviousData->isChecked();
    c.startNewDatabase = m_startNewDatabase->isChecked();
    c.imagePath = m_imagePath->text();
    c.animationPath = m_animationPath->text();
    c.imageQuality = m_imageQuality->currentIndex();
    c.logo = m_logoFile->text();
    c.logoLink = m_homePage->text();
    c.splashScreenHorizontal = m_splashHorizontal->text();
    c.splashScreenVertical = m_splashVertical->text();
    c.finalVacuum = m_finalVacuum->isChecked();
    c.deviceDPI = m_deviceDpi->currentIndex();
    c.noImagePlaceholder = m_noImagePlaceholder->isChecked();
}

// Only the group and the panel are disabled; the scroll area stays active, so the page can still
// be scrolled during a run.
void OptionsPage::setRunning(bool running) {
    m_optionsGroup->setEnabled(!running);
    m_runCheck->setEnabled(!running);
}

// Auto-exclusivity unchecks "Start New Database" at the same time, and the toggled signals make
// the run-check panel recompute.
void OptionsPage::tickUpdateExisting() { m_updateExistingDatabase->setChecked(true); }

QString OptionsPage::imagePath() const { return m_imagePath->text(); }

void OptionsPage::onImageQualityChanged() {
    // The pixel limit is set only when the change carries one; otherwise the hidden box keeps its
    // previous value.
    const ImageQualityChange change = imageQualityChanged(m_imageQuality->currentIndex());
    if (change.maxPixelArea) m_maxPixelArea->setValue(*change.maxPixelArea);
    m_deviceDpi->setEnabled(change.deviceResolutionEnabled);
}

} // namespace brevant
