/*
 * Builds the modal "Update Request ..." dialog with Yes, No and a "Check on Startup" box. Each
 * button ends the dialog with its ModalResult value. done() copies the box into autoUpdate, so the
 * caller reads the choice after exec() returns.
 */
#include "update/widgets/LiveUpdateRequest.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace brevant {

UpdateRequestDialog::UpdateRequestDialog(QWidget* parent)
    : QDialog(parent),
      m_yes(new QPushButton(tr("&Yes"), this)),
      m_no(new QPushButton(tr("&No"), this)),
      m_autoUpdate(new QCheckBox(tr("Check on Startup"), this)) {
    setObjectName(QStringLiteral("FLiveUpdateRequest"));
    setWindowTitle(tr("Update Request ..."));

    auto* found = new QLabel(tr("New update found"), this);
    found->setObjectName(QStringLiteral("labelNewUpdate"));
    QFont bold = found->font();
    bold.setBold(true);
    found->setFont(bold);
    auto* question = new QLabel(tr("Download and install this update?"), this);
    question->setObjectName(QStringLiteral("labelQuestion"));

    m_yes->setObjectName(QStringLiteral("btnYes"));
    m_no->setObjectName(QStringLiteral("btnNo"));
    // Makes Enter mean Yes.
    m_yes->setDefault(true);
    // Yes and No end exec() with 6 and 7 rather than QDialog's Accepted and Rejected.
    connect(m_yes, &QPushButton::clicked, this, [this] { done(int(ModalResult::Yes)); });
    connect(m_no, &QPushButton::clicked, this, [this] { done(int(ModalResult::No)); });

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_autoUpdate->setObjectName(QStringLiteral("chkAutoUpdate"));
    m_autoUpdate->setToolTip(tr("When checked will look for updates automatically"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(found);
    layout->addWidget(question);
    layout->addLayout(buttons);
    layout->addWidget(line);
    layout->addWidget(m_autoUpdate);
    // The dialog keeps the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Must be called after autoUpdate is set, since the box does not follow later changes.
void UpdateRequestDialog::showAutoUpdate() { m_autoUpdate->setChecked(autoUpdate); }

// Every way of ending, Escape and close included, passes through here, so the check box choice is
// kept even when no button was clicked.
void UpdateRequestDialog::done(int result) {
    autoUpdate = m_autoUpdate->isChecked();
    QDialog::done(result);
}

void UpdateRequestDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centres the dialog on its screen's usable area once it has been shown.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

} // namespace brevant
