/*
 * Offers a sample's unvalidated sections as check boxes and validates the ones left ticked. The
 * constructor builds blank, disabled boxes; loadBoxes fills them once from the database, whether
 * the show event, activation or the Validate button gets there first. Activation then closes the
 * screen if the data offers no section. The button combines the user's ticks with the sections as
 * read and hands both to ValidateTickedSections. SampleIDToValidate and BloodCultureTabShown must
 * be set before the first of these events, because later changes do not refill the boxes.
 */
#include "micro/screens/frmValidateAll.h"
#include "frame/core/ErrorTrap.h"
#include "frame/core/Globals.h"
#include "frame/widgets/FailedWrite.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

frmValidateAll::frmValidateAll(QWidget* parent) : Screen(parent)
{
    setObjectName(QStringLiteral("frmValidateAll"));
    setWindowTitle(QStringLiteral("Quorvane --- Validate Confirmation"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("The following sections are not validated.")));
    v->addWidget(new QLabel(QStringLiteral("Please select the sections you want to validate.")));
    for (int i = 0; i < ValidateAllSections; ++i) {
        auto* c = new QCheckBox;
        c->setObjectName(QStringLiteral("chkSections_%1").arg(i));
        // Stays disabled until loadBoxes sets the caption, tick, state and visibility for the
        // section at this index.
        c->setEnabled(false);
        chkSections[size_t(i)] = c;
        v->addWidget(c);
    }
    auto* buttons = new QHBoxLayout;
    cmdValidateMicro = new QPushButton(QStringLiteral("&Validate"));
    cmdValidateMicro->setObjectName(QStringLiteral("cmdValidateMicro"));
    bCancel = new QPushButton(QStringLiteral("&Cancel"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    buttons->addWidget(cmdValidateMicro);
    buttons->addWidget(bCancel);
    v->addLayout(buttons);
    setCancelButton(bCancel);
    connect(cmdValidateMicro, &QPushButton::clicked, this, [this] { cmdValidateMicro_Click(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { unload(); });
}

void frmValidateAll::loadBoxes()
{
    if (m_loaded)
        return;
    // Set before the read, so a failed read is not repeated and a later call cannot overwrite
    // ticks the user has changed.
    m_loaded = true;
    // A failed read keeps the boxes enabled so far: what was found to
    // validate is still offered.
    m_boxes = ValidateAllDesign();
    trap(QStringLiteral("frmValidateAll"), QStringLiteral("Form_Load"),
         [&] { FillValidateAllOffer(m_boxes, SampleIDToValidate, BloodCultureTabShown); });
    for (int i = 0; i < ValidateAllSections; ++i) {
        const ValidateAllBox& b = m_boxes[size_t(i)];
        QCheckBox* c = chkSections[size_t(i)];
        c->setText(b.caption);
        c->setChecked(b.ticked);
        c->setEnabled(b.enabled);
        c->setVisible(b.visible);
    }
}

void frmValidateAll::showEvent(QShowEvent* e)
{
    // Runs before the base class handles the event, so the boxes already have their captions.
    loadBoxes();
    Screen::showEvent(e);
}

void frmValidateAll::Form_Activate()
{
    loadBoxes();
    // Closed when no section is offered (as read, not as the boxes look).
    for (const ValidateAllBox& b : m_boxes)
        if (b.enabled)
            return;
    unload();
}

void frmValidateAll::cmdValidateMicro_Click()
{
    trap(QStringLiteral("frmValidateAll"), QStringLiteral("cmdValidateMicro_Click"), [&] {
        // Does nothing once the screen has been shown; it matters when the click handler is called
        // without a show.
        loadBoxes();
        // A copy takes the user's ticks, so m_boxes keeps the state as read.
        auto boxes = m_boxes;
        // The ticks are the user's; which sections are offered is as read.
        for (int i = 0; i < ValidateAllSections; ++i)
            boxes[size_t(i)].ticked = chkSections[size_t(i)]->isChecked();
        // One transaction: a failure validates no section and says so.
        writeOrTell(QStringLiteral("frmValidateAll"), QStringLiteral("cmdValidateMicro_Click"), cmdValidateMicro->text(),
                    [&] { ValidateTickedSections(SampleIDToValidate, boxes, UserName); });
    });
    unload();
}

} // namespace qv

#include "moc_frmValidateAll.cpp"
