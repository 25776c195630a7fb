/*
 * A serialization settings dialog that reads its settings from the engine, lets the operator edit
 * them, and hands them back through one engine call. It always goes through the same sequence:
 * ShowDialog (or SelectOption) loads it through Form_Load, which places the full layout and fills
 * the boxes and their mirror members from the engine. It then runs modally through Ui() and is
 * unloaded again, so the next showing reads the engine afresh. The type options switch between the
 * None, Simple and Complex layouts, and a device that supports STAPL serialization gets a layout
 * of its own. While the operator edits, each box is mirrored into a member, and OK validates those
 * members and passes them to RunSerialization. The engine, the launch folder, the quantity and the
 * status line all come from the Host that SetHost installs.
 */
#include "SerializationFrm.h"

#include "engine/QXPgmrControl.h"
#include "mainwindow/BlackBoxLog.h"
#include "platform/AutomationError.h"
#include "platform/CaptionFit.h"
#include "platform/EngineCall.h"
#include "platform/Twips.h"
#include "platform/UiService.h"
#include "shell/ShellUtilities.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>

using enginecall::Ask;
using enginecall::Try;

namespace {

// Shared by every instance and set only through SetHost. It stays null until then: TheHost throws
// for that, while QuantityAboveOne and AddDefaultExtension go on without a host.
SerializationFrm::Host* gHost = nullptr;

// The full layout's size in twips, used by the Simple and Complex layouts and at load. The STAPL
// layout takes its height from kFullHeight less the height it leaves out.
constexpr qint32 kFullHeight = 7000;
constexpr qint32 kFullWidth = 6525;
// The None layout's height; that layout keeps the window's current width.
constexpr qint32 kNoneHeight = 1900;

// The window ends a margin below its lowest control, as designed.
void KeepRoomBelowControls(QWidget* window)
{
    // This margin is in pixels, as are the geometries it is added to.
    constexpr int kMargin = 8;
    // QRect::bottom is inclusive, so bottom() + 1 is the first pixel row below a child; hidden
    // children are not counted.
    int lowest = 0;
    for (const QWidget* w : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(window))
            lowest = std::max(lowest, w->geometry().bottom() + 1);
    }
    // The window only ever grows here; a window already tall enough keeps its height.
    if (lowest + kMargin > window->height())
        window->setFixedHeight(lowest + kMargin);
}

// A frame's first row stands where the design put it, on the frame's title
// line at a Linux desktop's font: the frame's controls move down to below
// the title, the frame grows by as much, and what stands below the frame in
// its parent moves down with it. Inner frames first, so that the outer
// frame grows to hold them. Done once, a second pass changes nothing.
void KeepControlsInsideFrames(QWidget* parent)
{
    for (QGroupBox* frame : parent->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
        // Inner frames are fixed first, so their grown heights are counted when this frame's own
        // children are moved.
        KeepControlsInsideFrames(frame);
        QStyleOptionGroupBox o;
        o.initFrom(frame);
        o.text = frame->title();
        o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // The style's top of the contents area, below the title, is the line the first row must
        // clear.
        const int contentsTop =
            frame->style()->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxContents, frame).top();
        const QList<QWidget*> controls = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // This starts at the frame's height, so that with no children no move is asked for.
        int highest = frame->height();
        for (const QWidget* w : controls)
            highest = std::min(highest, w->y());
        // The 2 pixels keep the first row clear of the title. Example: a contents top of 18 with
        // the highest control at y 6 gives a delta of 14.
        const int delta = contentsTop + 2 - highest;
        // No controls, or a first row already below the title, means nothing moves. This is why a
        // second pass changes nothing.
        if (controls.isEmpty() || delta <= 0)
            continue;
        // The bottom is taken before the resize, so that only the siblings that stood below the
        // old frame move.
        const int bottom = frame->geometry().bottom();
        for (QWidget* w : controls)
            w->move(w->x(), w->y() + delta);
        frame->resize(frame->width(), frame->height() + delta);
        // Siblings whose top lies below the frame's old bottom move down by the same delta. Those
        // beside the frame (same top) stay where they are.
        for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w != frame && w->y() > bottom)
                w->move(w->x(), w->y() + delta);
        }
    }
}

// Maps the box's state to the check values that the members and the engine call use: 0 clear, 1
// ticked, 2 greyed.
qint16 CheckValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

// The blocker keeps handlers connected to the box's signals from running. A value of 2 shows
// greyed, and any other non-zero value (5, say) shows ticked.
void SetCheckValue(QCheckBox* box, qint16 value)
{
    const QSignalBlocker block(box);
    box->setCheckState(value == 2 ? Qt::PartiallyChecked : value != 0 ? Qt::Checked : Qt::Unchecked);
}

// A check value from the engine: anything other than 0 shows as ticked.
qint16 CheckFromEngine(qint32 value)
{
    return value != 0 ? 1 : 0;
}

// Joins the lines with CR LF, as the tips show them: {"a", "b"} becomes "a\r\nb".
QString Lines(std::initializer_list<const char*> lines)
{
    QStringList list;
    for (const char* line : lines)
        list << QString::fromLatin1(line);
    return list.join(QStringLiteral("\r\n"));
}

} // namespace

SerializationFrm& SerializationFrm::Default()
{
    // Built on the first call and never deleted, so the same window and its members last for the
    // whole process.
    static SerializationFrm* instance = new SerializationFrm;
    return *instance;
}

void SerializationFrm::SetHost(Host* host)
{
    gHost = host;
}

// Only the controls are made here; placing them and reading the engine wait until Form_Load.
SerializationFrm::SerializationFrm(QWidget* parent)
    : QDialog(parent)
{
    CreateControls();
}

SerializationFrm::~SerializationFrm() = default;

SerializationFrm::Host& SerializationFrm::TheHost() const
{
    // With no host installed, every call that needs the engine or the launch folder fails with
    // automation error 91 instead of dereferencing null.
    if (!gHost)
        throw AutomationError(91, QStringLiteral("Tarvo"),
                              QStringLiteral("Object variable or With block variable not set"));
    return *gHost;
}

QXPgmrControl& SerializationFrm::Engine() const
{
    return TheHost().Engine();
}

// --- geometry in twips ---

void SerializationFrm::Place(QWidget* control, qint32 left, qint32 top, qint32 width, qint32 height)
{
    // Each of the four twips values is converted to pixels on its own.
    control->setGeometry(twips::ToPixels(left), twips::ToPixels(top), twips::ToPixels(width), twips::ToPixels(height));
}

qint32 SerializationFrm::Top(const QWidget* control)
{
    return twips::FromPixels(control->y());
}
qint32 SerializationFrm::Left(const QWidget* control)
{
    return twips::FromPixels(control->x());
}
qint32 SerializationFrm::Height(const QWidget* control)
{
    return twips::FromPixels(control->height());
}

void SerializationFrm::ResizeTwips(qint32 width, qint32 height)
{
    setFixedSize(twips::ToPixels(width), twips::ToPixels(height));
}

void SerializationFrm::KeepOnScreen()
{
    // The screen the window is on now, so the window stays on the monitor it was shown on.
    const QScreen* screen = this->screen();
    // A hidden window, or one that has no screen, is not moved.
    if (!isVisible() || !screen)
        return;
    const QRect room = screen->availableGeometry();
    // The frame (decorations included) inside the room; a frame larger than
    // the room keeps its top left corner in it.
    const QRect frame = frameGeometry();
    // The frame is clamped to the room, and a frame larger than the room keeps its left edge in
    // it. Example: a room 1920 wide with a frame at left 1800 and 400 wide gives min(1800, 1520) =
    // 1520. With a frame 2500 wide, min(1800, -580) = -580 and max(0, -580) = 0.
    const int x = std::max(room.left(), std::min(frame.left(), room.right() + 1 - frame.width()));
    const int y = std::max(room.top(), std::min(frame.top(), room.bottom() + 1 - frame.height()));
    // A frame that already fits is not moved, so no move event is made.
    if (x != frame.left() || y != frame.top())
        move(x, y);
}

qint32 SerializationFrm::HeightTwips() const
{
    return twips::FromPixels(height());
}
qint32 SerializationFrm::WidthTwips() const
{
    return twips::FromPixels(width());
}

// --- controls ---

void SerializationFrm::CreateControls()
{
    setObjectName(QStringLiteral("SerializationFrm"));
    setWindowTitle(QStringLiteral("Serialization"));
    // Sets the name, and the tooltip when one is given.
    const auto named = [](QWidget* w, const char* name, const char* tip = nullptr) {
        w->setObjectName(QString::fromLatin1(name));
        if (tip)
            w->setToolTip(QString::fromLatin1(tip));
    };

    Frame1 = new QGroupBox(QStringLiteral("Serialization Type"), this);
    named(Frame1, "Frame1");
    None = new QRadioButton(QStringLiteral("None"), Frame1);
    named(None, "None", "Do not serialize devices.");
    SimpleRadio = new QRadioButton(QStringLiteral("Simple"), Frame1);
    named(SimpleRadio, "SimpleRadio", "Serialize devices using sequential serial numbers.");
    ComplexRadio = new QRadioButton(QStringLiteral("Complex"), Frame1);
    named(ComplexRadio, "ComplexRadio", "Serialize devices using a custom serialization program (.exe).");
    // The three type options form one exclusive group, kept apart from the radix group, so
    // choosing Hex or Decimal never clears the type.
    m_typeGroup = new QButtonGroup(this);
    for (QRadioButton* option : {None, SimpleRadio, ComplexRadio})
        m_typeGroup->addButton(option);

    oSerializationFilesFrame = new QGroupBox(QStringLiteral("Files"), this);
    named(oSerializationFilesFrame, "oSerializationFilesFrame");
    SerialDataFileLabel = new QLabel(QStringLiteral("Serialization Data File"), oSerializationFilesFrame);
    named(SerialDataFileLabel, "SerialDataFileLabel", "Contains information that Tarvo uses for serializing a device");
    Serial_DataFile = new QLineEdit(oSerializationFilesFrame);
    named(Serial_DataFile, "Serial_DataFile");
    BrowseDataFile = new QPushButton(QStringLiteral("Browse ..."), oSerializationFilesFrame);
    named(BrowseDataFile, "BrowseDataFile", "Look for a serialization data (.dat) file.");
    SerialLogFileLabel = new QLabel(QStringLiteral("Serializaton Log File"), oSerializationFilesFrame);
    named(SerialLogFileLabel, "SerialLogFileLabel",
          "Contains information of all serial numbers processed for the current job");
    SerialLogFile = new QLineEdit(oSerializationFilesFrame);
    named(SerialLogFile, "SerialLogFile", "Specify the location and name of the log file.");
    BrowseLogFile = new QPushButton(QStringLiteral("Browse ..."), oSerializationFilesFrame);
    named(BrowseLogFile, "BrowseLogFile", "Look for a serialization log (.log) file..");

    Actions = new QGroupBox(QStringLiteral("Actions"), this);
    named(Actions, "Actions");
    VerifySerNum = new QCheckBox(QStringLiteral("Verify Serial Number"), Actions);
    named(VerifySerNum, "VerifySerNum");
    Attempt_Retry = new QCheckBox(QStringLiteral("Attempt Retry of Failed Serial Numbers"), Actions);
    named(Attempt_Retry, "Attempt_Retry");

    SimpleFrame = new QGroupBox(QStringLiteral("Simple Serialization"), this);
    named(SimpleFrame, "SimpleFrame");
    Frame2 = new QGroupBox(QStringLiteral("Display Format"), SimpleFrame);
    named(Frame2, "Frame2", "Select how serial numbers and addresses will be displayed and interpeted.");
    optHex = new QRadioButton(QStringLiteral("Hex"), Frame2);
    named(optHex, "optHex");
    optDec = new QRadioButton(QStringLiteral("Decimal"), Frame2);
    named(optDec, "optDec");
    m_radixGroup = new QButtonGroup(this);
    m_radixGroup->addButton(optHex);
    m_radixGroup->addButton(optDec);
    Label1 = new QLabel(QStringLiteral("Buffer Address for Serial Number"), SimpleFrame);
    named(Label1, "Label1");
    Buffer_Address = new QLineEdit(SimpleFrame);
    named(Buffer_Address, "Buffer_Address", "Specify the buffer address for the first byte of the serial number.");
    Label5 = new QLabel(QStringLiteral("Serial Number Size"), SimpleFrame);
    named(Label5, "Label5", "Select how many bytes (1-6) will be reserved for the serial number in the device. ");
    SerialNumSizeCombo = new QComboBox(SimpleFrame);
    named(SerialNumSizeCombo, "SerialNumSizeCombo",
          "If the size is too small for the serial number, the serial number will be truncated.");
    Label6 = new QLabel(QStringLiteral("Buffer Bytes to Skip"), SimpleFrame);
    named(Label6, "Label6", "Select how a serial number will be written into the buffer.");
    Bytes2SkipCombo = new QComboBox(SimpleFrame);
    named(Bytes2SkipCombo, "Bytes2SkipCombo",
          "Select EVERY OTHER for the serial number to be placed in only even (low) or only odd (high) bytes in the "
          "buffer.");
    Label7 = new QLabel(QStringLiteral("Byte Order"), SimpleFrame);
    named(Label7, "Label7", "Specify how the serial number will be written to the address location. ");
    ByteOrderCombo = new QComboBox(SimpleFrame);
    named(ByteOrderCombo, "ByteOrderCombo",
          "REVERSE means the least significant byte (LSB) comes first. FORWARD means the most significant byte (MSB) "
          "comes first.");

    ComplexFrame = new QGroupBox(QStringLiteral("Complex Serialization"), this);
    named(ComplexFrame, "ComplexFrame");
    Label2 = new QLabel(QStringLiteral("Serialization Program"), ComplexFrame);
    named(Label2, "Label2", "The custom serialization program that creates and updates the serialization data file.");
    SerializeProgram = new QLineEdit(ComplexFrame);
    named(SerializeProgram, "SerializeProgram",
          "Specify the location and name of the executable file (.exe) and any command line parameters. ");
    BrowseSerialProgram = new QPushButton(QStringLiteral("Browse ..."), ComplexFrame);
    named(BrowseSerialProgram, "BrowseSerialProgram", "Look for a serialization program (.exe) file.");
    lblFirstSerNum = new QLabel(QStringLiteral("First Serial Number"), ComplexFrame);
    named(lblFirstSerNum, "lblFirstSerNum");
    First_Ser_Num = new QLineEdit(ComplexFrame);
    named(First_Ser_Num, "First_Ser_Num", "Specify a starting serial number.");
    chkResumeSn = new QCheckBox(QStringLiteral("Resume from last serial number in data file"), ComplexFrame);
    named(chkResumeSn, "chkResumeSn",
          "When starting a job, the first serial number will come from the specified data file.");
    Label9 = new QLabel(QStringLiteral("Last Serial Number"), ComplexFrame);
    named(Label9, "Label9");
    Last_Ser_Num = new QLineEdit(ComplexFrame);
    named(Last_Ser_Num, "Last_Ser_Num", "Specify the ending serial number.");

    oStaplSerializationIndexRangeFrame = new QGroupBox(QStringLiteral("Index Range"), this);
    named(oStaplSerializationIndexRangeFrame, "oStaplSerializationIndexRangeFrame");
    oIndexRangeLabel = new QLabel(QStringLiteral("Index Numbers:"), oStaplSerializationIndexRangeFrame);
    named(oIndexRangeLabel, "oIndexRangeLabel");
    oIndexRange = new QLineEdit(oStaplSerializationIndexRangeFrame);
    named(oIndexRange, "oIndexRange");
    oIndexRangeLabel2 =
        new QLabel(QStringLiteral("Enter index numbers and/or index ranges seperated by commas. For example, 1,3,5-12"),
                   oStaplSerializationIndexRangeFrame);
    named(oIndexRangeLabel2, "oIndexRangeLabel2");
    oIndexRangeLabel2->setWordWrap(true);

    OK = new QPushButton(QStringLiteral("OK"), this);
    named(OK, "OK");
    Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    named(Cancel, "Cancel");
    OK2 = new QPushButton(QStringLiteral("OK"), this);
    named(OK2, "OK2");
    Cancel2 = new QPushButton(QStringLiteral("Cancel"), this);
    named(Cancel2, "Cancel2");

    // The three tip panes are read-only and never take focus, and they use the tooltip colours.
    // They stay hidden until MouseOver shows one of them.
    for (QPlainTextEdit** tip : {&txtVerifySerialNumberTip, &txtAttemptRetryTip, &txtSerialDataFileTip}) {
        *tip = new QPlainTextEdit(this);
        (*tip)->setReadOnly(true);
        (*tip)->setFocusPolicy(Qt::NoFocus);
        QPalette palette = (*tip)->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
        palette.setColor(QPalette::Text, palette.color(QPalette::ToolTipText));
        (*tip)->setPalette(palette);
        (*tip)->hide();
    }
    named(txtVerifySerialNumberTip, "txtVerifySerialNumberTip");
    named(txtAttemptRetryTip, "txtAttemptRetryTip");
    named(txtSerialDataFileTip, "txtSerialDataFileTip");

    // Mirrors between the boxes and the members the engine call uses.
    connect(Serial_DataFile, &QLineEdit::textChanged, this,
            [this] { TextChanged(Serial_DataFile, sSerialDataFile, &bBrowsingDataFile); });
    connect(SerialLogFile, &QLineEdit::textChanged, this,
            [this] { TextChanged(SerialLogFile, sSerialLogFile, &bBrowsingLogFile); });
    connect(SerializeProgram, &QLineEdit::textChanged, this,
            [this] { TextChanged(SerializeProgram, sSerialProgram, &bBrowsingProgram); });
    connect(First_Ser_Num, &QLineEdit::textChanged, this,
            [this] { TextChanged(First_Ser_Num, sFirstSerNum, nullptr); });
    // The STAPL index range is kept in sFirstSerNum, the same member as First_Ser_Num, so the two
    // boxes share one value.
    connect(oIndexRange, &QLineEdit::textChanged, this, [this] { TextChanged(oIndexRange, sFirstSerNum, nullptr); });
    connect(Last_Ser_Num, &QLineEdit::textChanged, this, [this] { TextChanged(Last_Ser_Num, sLastSerNum, nullptr); });
    connect(VerifySerNum, &QCheckBox::clicked, this, [this] { VerifySerNum_Click(); });
    connect(Attempt_Retry, &QCheckBox::clicked, this, [this] { CheckClicked(Attempt_Retry, iAttemptRetry); });
    connect(chkResumeSn, &QCheckBox::clicked, this, [this] { chkResumeSn_Click(); });
    // activated fires only on the operator's choice and not on setCurrentIndex, so Form_Load's own
    // selections write no member. The index is the member's value: 0 for Reverse and 1 for
    // Forward, and 0 for None and 1 for Every Other in the skip list.
    connect(ByteOrderCombo, &QComboBox::activated, this, [this](int index) { iByteOrder = qint16(index); });
    connect(Bytes2SkipCombo, &QComboBox::activated, this, [this](int index) { lBytesToSkip = index; });
    // toggled fires for the option that goes off as well; only the one that comes on runs its
    // handler.
    connect(optHex, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optHex_Click();
    });
    connect(optDec, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optDec_Click();
    });
    connect(None, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            None_Click();
    });
    connect(SimpleRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            SimpleRadio_Click();
    });
    connect(ComplexRadio, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            ComplexRadio_Click();
    });
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    connect(OK2, &QPushButton::clicked, this, [this] { OK2_Click(); });
    connect(Cancel, &QPushButton::clicked, this, [this] { Cancel_Click(); });
    connect(Cancel2, &QPushButton::clicked, this, [this] { Cancel2_Click(); });
    connect(BrowseDataFile, &QPushButton::clicked, this, [this] { BrowseDataFile_Click(); });
    connect(BrowseLogFile, &QPushButton::clicked, this, [this] { BrowseLogFile_Click(); });
    connect(BrowseSerialProgram, &QPushButton::clicked, this, [this] { BrowseSerialProgram_Click(); });

    // These controls report Enter events to eventFilter, which shows or hides the field tips.
    for (QWidget* watched :
         std::initializer_list<QWidget*>{VerifySerNum, Attempt_Retry, Serial_DataFile, SerialDataFileLabel,
                                         BrowseDataFile, SerialLogFileLabel, SerialLogFile, BrowseLogFile})
        watched->installEventFilter(this);
    // Tracking makes mouseMoveEvent arrive without a button held, so the bare background can hide
    // the tips.
    setMouseTracking(true);
}

void SerializationFrm::InitializeControls()
{
    // Positions of the full layout; the layouts move and hide from here.
    Place(Frame1, 240, 120, 5895, 855);
    Place(None, 360, 360, 1000, 300);
    Place(SimpleRadio, 2400, 360, 1100, 300);
    Place(ComplexRadio, 4560, 360, 1200, 300);
    Place(oSerializationFilesFrame, 240, 1080, 5895, 1335);
    Place(SerialDataFileLabel, 120, 240, 2400, 255);
    Place(Serial_DataFile, 120, 480, 4335, 315);
    Place(BrowseDataFile, 4560, 480, 1215, 315);
    Place(SerialLogFileLabel, 120, 780, 2400, 255);
    Place(SerialLogFile, 120, 1020, 4335, 285);
    Place(BrowseLogFile, 4560, 1020, 1215, 285);
    Place(Actions, 240, 2520, 5895, 615);
    Place(VerifySerNum, 240, 240, 2055, 300);
    Place(Attempt_Retry, 2400, 240, 3375, 300);
    Place(SimpleFrame, 240, 3240, 5895, 2655);
    Place(Frame2, 3840, 240, 1935, 855);
    Place(optHex, 120, 240, 900, 255);
    Place(optDec, 120, 520, 1200, 255);
    Place(Label1, 120, 240, 3000, 255);
    Place(Buffer_Address, 120, 480, 2175, 315);
    Place(Label5, 120, 960, 2175, 255);
    Place(SerialNumSizeCombo, 120, 1200, 2175, 315);
    Place(Label6, 120, 1680, 2175, 255);
    Place(Bytes2SkipCombo, 120, 1920, 2175, 315);
    Place(Label7, 3840, 1680, 1935, 255);
    Place(ByteOrderCombo, 3840, 1920, 1935, 315);
    Place(ComplexFrame, 240, 3240, 5895, 2655);
    Place(Label2, 120, 240, 3000, 255);
    Place(SerializeProgram, 120, 480, 4335, 315);
    Place(BrowseSerialProgram, 4560, 480, 1215, 315);
    Place(lblFirstSerNum, 120, 960, 2175, 255);
    Place(First_Ser_Num, 120, 1200, 2175, 315);
    Place(chkResumeSn, 2400, 1200, 3375, 315);
    Place(Label9, 120, 1680, 2175, 255);
    Place(Last_Ser_Num, 120, 1920, 2175, 315);
    Place(oStaplSerializationIndexRangeFrame, 240, 3240, 5895, 1215);
    Place(oIndexRangeLabel, 120, 240, 1335, 255);
    Place(oIndexRange, 1440, 240, 4335, 315);
    Place(oIndexRangeLabel2, 120, 600, 5655, 495);
    Place(OK, 3480, 6120, 1215, 375);
    Place(Cancel, 4800, 6120, 1215, 375);
    Place(OK2, 4320, 240, 975, 375);
    Place(Cancel2, 5400, 240, 975, 375);
    // setFixedSize is used, so the operator cannot resize the window; the layouts change its size
    // themselves.
    ResizeTwips(kFullWidth, kFullHeight);

    // Tab order, every one a tab stop.
    const QList<QWidget*> order = {
        None,           SimpleRadio,  ComplexRadio,  Serial_DataFile,  BrowseDataFile,      SerialLogFile,
        BrowseLogFile,  VerifySerNum, Attempt_Retry, Buffer_Address,   SerialNumSizeCombo,  Bytes2SkipCombo,
        ByteOrderCombo, optDec,       optHex,        SerializeProgram, BrowseSerialProgram, First_Ser_Num,
        chkResumeSn,    Last_Ser_Num};
    for (QWidget* control : order)
        control->setFocusPolicy(Qt::StrongFocus);
    // The controls are chained in list order, each one after the one before it.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    Serial_DataFile->setMaxLength(259);
    SerialLogFile->setMaxLength(255);
    Buffer_Address->setMaxLength(10);
    SerializeProgram->setMaxLength(259);
    First_Ser_Num->setMaxLength(32);
    Last_Ser_Num->setMaxLength(32);

    // bLoading stays set until Form_Load has filled the members. While it is set, the mirrors push
    // members into boxes instead of the reverse, and clicks are undone.
    bLoading = true;
    oStaplSerializationIndexRangeFrame->hide();
    Attempt_Retry->setEnabled(true);
    VerifySerNum->setEnabled(true);
    VerifySerNum->show();
    Frame1->show();
    for (QPlainTextEdit* tip : {txtVerifySerialNumberTip, txtAttemptRetryTip, txtSerialDataFileTip}) {
        tip->hide();
        tip->raise();
    }
    // A fresh load has no type chosen.
    m_typeGroup->setExclusive(false);
    for (QAbstractButton* option : m_typeGroup->buttons()) {
        const QSignalBlocker block(option);
        option->setChecked(false);
    }
    m_typeGroup->setExclusive(true);
    // IsConcurrent is read once per load, with false handed to Ask as the fallback.
    IsConcurrent = Ask([&] { return Engine().IsConcurrentProgrammer(); }, false);
}

// --- loading and unloading ---

void SerializationFrm::EnsureLoaded()
{
    // Loads only once per showing; Unload and closeEvent clear m_loaded so the next showing
    // reloads.
    if (!m_loaded)
        Form_Load();
}

void SerializationFrm::Form_Load()
{
    // Marked loaded before the work, so EnsureLoaded does not start a second load during this one.
    m_loaded = true;
    InitializeControls();
    // Engine() throws automation error 91 when no host is set, after the controls have already
    // been placed.
    QXPgmrControl& e = Engine();

    sSerialDataFile = Ask([&] { return e.SerialDataFilePath(); }, QString());
    Serial_DataFile->setText(sSerialDataFile);
    // A programmer that is not concurrent keeps the log path of the last closing.
    if (IsConcurrent)
        sSerialLogFile = Ask([&] { return e.SerialLogFilePath(); }, QString());
    SerialLogFile->setText(sSerialLogFile);

    iVerifySerNum = Ask([&] { return e.SerialVerifyEnabled(); }, false) ? 1 : 0;
    SetCheckValue(VerifySerNum, iVerifySerNum);
    // Any non-zero engine value becomes a ticked box.
    iAttemptRetry = CheckFromEngine(Ask([&] { return e.SerializationField241(); }, qint32(0)));
    SetCheckValue(Attempt_Retry, iAttemptRetry);

    // This is the box's text when the engine's address is not read below.
    Buffer_Address->setText(QStringLiteral("0"));
    lBytesToSkip = CheckFromEngine(Ask([&] { return e.SerializationField239(); }, qint32(0)));
    iByteOrder = CheckFromEngine(Ask([&] { return e.SerializationField240(); }, qint32(0)));
    iHexDisplay = CheckFromEngine(Ask([&] { return e.SerializationField242(); }, qint32(0)));
    const QVariant address = Ask([&] { return e.SerializationField237(); }, QVariant(0));
    {
        // Blocked so that optHex_Click and optDec_Click, which would convert the address again, do
        // not run during the load.
        const QSignalBlocker blockHex(optHex), blockDec(optDec);
        if (iHexDisplay != 0) {
            optHex->setChecked(true);
            bool numeric = false;
            const qint64 value = address.toLongLong(&numeric);
            // A numeric address is shown as upper-case hex of its 32-bit pattern: 4096 becomes
            // "1000", and -1 becomes "FFFFFFFF". A non-numeric value is shown as it came.
            Buffer_Address->setText(numeric ? QString::number(quint32(value), 16).toUpper() : address.toString());
        } else {
            optDec->setChecked(true);
            Buffer_Address->setText(address.toString());
        }
    }
    // The lists are rebuilt on each load, so they never hold doubled items. clear() leaves no
    // current item, which is why the indexes are set after the items are added.
    Bytes2SkipCombo->clear();
    Bytes2SkipCombo->addItems({QStringLiteral("None"), QStringLiteral("Every Other")});
    ByteOrderCombo->clear();
    ByteOrderCombo->addItems({QStringLiteral("Reverse"), QStringLiteral("Forward")});
    SerialNumSizeCombo->clear();
    SerialNumSizeCombo->addItem(QStringLiteral("1 Byte"));
    for (int n = 2; n <= 6; ++n)
        SerialNumSizeCombo->addItem(QStringLiteral("%1 Bytes").arg(n));
    Bytes2SkipCombo->setCurrentIndex(int(lBytesToSkip));
    ByteOrderCombo->setCurrentIndex(iByteOrder);
    // The list shows sizes 1 to 6 only: an engine value outside is clamped.
    const qint32 size = Ask([&] { return e.SerializationField238(); }, qint32(0));
    // Example: an engine size of 0 gives index 0 ("1 Byte"), and 9 gives index 5 ("6 Bytes").
    SerialNumSizeCombo->setCurrentIndex(std::clamp(size, 1, 6) - 1);

    sSerialProgram = Ask([&] { return e.SerializationField236(); }, QString());
    SerializeProgram->setText(sSerialProgram);
    iResumeSn = CheckFromEngine(Ask([&] { return e.SerializationField243(); }, qint32(0)));
    SetCheckValue(chkResumeSn, iResumeSn);
    // Greys First_Ser_Num when resuming from the data file.
    ApplyResumeState();
    sFirstSerNum = Ask([&] { return e.SerializationField234(); }, QString());
    First_Ser_Num->setText(sFirstSerNum);
    // The same text goes into both boxes, since they share the member.
    oIndexRange->setText(sFirstSerNum);
    sLastSerNum = Ask([&] { return e.SerializationField235(); }, QString());
    Last_Ser_Num->setText(sLastSerNum);
    bLoading = false;

    // The STAPL layout replaces the type options with the index range and sets mode 4.
    if (Ask([&] { return e.DeviceSupportsStaplSerialization(); }, false)) {
        iSerializationMode = 4;
        StaplSerialization();
    }
    if (SimpleRadio->isChecked())
        iSerializationMode = IsConcurrent ? 1 : 0;
    if (ComplexRadio->isChecked())
        iSerializationMode = IsConcurrent ? 3 : 2;
}

void SerializationFrm::Unload()
{
    // Members keep their values after unloading. A non-concurrent programmer's log path is taken
    // from here at the next load.
    hide();
    m_loaded = false;
}

void SerializationFrm::SelectOption(QRadioButton* option)
{
    EnsureLoaded();
    // An option that is already chosen does nothing, so its layout is not redone.
    if (option->isChecked())
        return;
    // Checking the option fires toggled, which runs that option's layout handler.
    option->setChecked(true);
}

int SerializationFrm::ShowDialog()
{
    EnsureLoaded();
    // Ui() may answer without showing anything. The result is passed on as is, and the window is
    // unloaded whatever it was.
    const int result = Ui().ShowModal(this);
    Unload();
    return result;
}

void SerializationFrm::closeEvent(QCloseEvent* event)
{
    // Closing by the window frame also means the next showing reloads from the engine.
    QDialog::closeEvent(event);
    m_loaded = false;
}

// --- mirrors ---

void SerializationFrm::TextChanged(QLineEdit* box, QString& member, const bool* browsing)
{
    // During the load, or while a browse writes its choice, the member wins and is pushed into the
    // box. That setText fires textChanged again, and the comparison ends the re-entered call.
    if (bLoading || (browsing && *browsing)) {
        if (box->text() != member)
            box->setText(member);
        return;
    }
    member = box->text();
}

void SerializationFrm::CheckClicked(QCheckBox* box, qint16& member)
{
    // A click toggles between clear and ticked; greyed is only ever set here.
    if (box->checkState() == Qt::PartiallyChecked)
        SetCheckValue(box, 1);
    // During the load a click is undone back to the member's value.
    if (bLoading)
        SetCheckValue(box, member);
    else
        member = CheckValue(box);
}

bool SerializationFrm::QuantityAboveOne() const
{
    bool numeric = false;
    // Only a number above 1 counts. "2" and " 3 " are true; "1", "", "abc" and a missing host are
    // false.
    const double quantity = gHost ? gHost->QuantityText().trimmed().toDouble(&numeric) : 0;
    return numeric && quantity > 1;
}

void SerializationFrm::VerifySerNum_Click()
{
    // A greyed box becomes plainly ticked, as in CheckClicked.
    if (VerifySerNum->checkState() == Qt::PartiallyChecked)
        SetCheckValue(VerifySerNum, 1);
    if (bLoading) {
        SetCheckValue(VerifySerNum, iVerifySerNum);
        return;
    }
    // Several devices at once on a concurrent programmer: always verified.
    if (IsConcurrent && QuantityAboveOne())
        SetCheckValue(VerifySerNum, 2);
    // The type handlers also call this, so the concurrent rule is applied again on each change of
    // layout.
    iVerifySerNum = CheckValue(VerifySerNum);
}

void SerializationFrm::chkResumeSn_Click()
{
    CheckClicked(chkResumeSn, iResumeSn);
    ApplyResumeState();
}

void SerializationFrm::ApplyResumeState()
{
    // Read from the box and not from iResumeSn, so it holds during the load as well.
    const bool resume = CheckValue(chkResumeSn) != 0;
    First_Ser_Num->setEnabled(!resume);
    if (resume) {
        QPalette palette = First_Ser_Num->palette();
        // The disabled text colour is used as the base, so the box shows greyed.
        palette.setColor(QPalette::Base, palette.color(QPalette::Disabled, QPalette::Text));
        First_Ser_Num->setPalette(palette);
    } else {
        // A default palette puts the box back to the application's colours.
        First_Ser_Num->setPalette(QPalette());
    }
}

// --- address radix ---

void SerializationFrm::optHex_Click()
{
    // m_restoringRadix is set while ConvertAddressRadix puts an option back, so that step does not
    // convert again.
    if (bLoading || m_restoringRadix)
        return;
    iHexDisplay = 1;
    ConvertAddressRadix(true);
}

void SerializationFrm::optDec_Click()
{
    if (bLoading || m_restoringRadix)
        return;
    iHexDisplay = 0;
    ConvertAddressRadix(false);
}

// Converts the address text when the radix option changes. Example: to hex, "4096" becomes "1000"
// and "-1" becomes "FFFFFFFF"; to decimal, "1A" becomes "26". It returns false when the text
// cannot be converted.
bool SerializationFrm::ConvertAddressRadix(bool toHex)
{
    const QString text = Buffer_Address->text().trimmed();
    // An empty box is accepted in either radix.
    if (text.isEmpty())
        return true;
    bool converted = false;
    if (toHex) {
        const qint32 value = text.toInt(&converted, 10);
        if (converted) {
            Buffer_Address->setText(QString::number(quint32(value), 16).toUpper());
        } else {
            AppMsgBox(QStringLiteral("Illegal character! Please check the settings."), vb::vbCritical,
                      QStringLiteral("Radix"));
        }
    } else {
        // One to eight hex digits: "123456789" has nine and is refused.
        static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
        converted = hexDigits.match(text).hasMatch();
        // HexTextToLong tells the operator itself when the text is not hexadecimal.
        const qint32 value = HexTextToLong(QStringLiteral("&H") + text);
        if (converted)
            Buffer_Address->setText(QString::number(value));
    }
    if (converted)
        return true;
    // The address keeps its radix: the option goes back with it.
    m_restoringRadix = true;
    (toHex ? optDec : optHex)->setChecked(true);
    m_restoringRadix = false;
    iHexDisplay = toHex ? 0 : 1;
    Buffer_Address->setFocus();
    const int caret = Buffer_Address->cursorPosition();
    // Selects from the caret back to the start, which is the whole text when the caret stands at
    // the end, so the operator can retype it.
    Buffer_Address->setSelection(caret, -caret);
    return false;
}

// --- layouts ---

void SerializationFrm::SetOptionFrame(qint32 left, qint32 width, qint32 noneLeft, qint32 simpleLeft, qint32 complexLeft)
{
    Frame1->show();
    Place(Frame1, left, 120, width, 855);
    Place(None, noneLeft, 360, 1000, 300);
    Place(SimpleRadio, simpleLeft, 360, 1100, 300);
    Place(ComplexRadio, complexLeft, 360, 1200, 300);
}

void SerializationFrm::None_Click()
{
    // Example: in the None layout the options sit at 360, 1440 and 2640 twips in a frame 3735
    // wide.
    SetOptionFrame(360, 3735, 360, 1440, 2640);
    ResizeTwips(WidthTwips(), kNoneHeight);
    OK2->show();
    Cancel2->show();
    // Cancel2 does not become the default button when it takes focus.
    Cancel2->setAutoDefault(false);
    OK->hide();
    Cancel->hide();
    // Nothing of the files is chosen without serialization: the frame would
    // only stand cut off at the window's edge.
    oSerializationFilesFrame->hide();
    SerialDataFileLabel->hide();
    Serial_DataFile->hide();
    BrowseDataFile->hide();
    SerialLogFileLabel->hide();
    SerialLogFile->hide();
    Actions->hide();
    SimpleFrame->hide();
    ComplexFrame->hide();
    oStaplSerializationIndexRangeFrame->hide();
    // Captions are fitted after the hiding, and the window is kept on screen last, with its final
    // size.
    captionfit::FitCaptions(this);
    KeepOnScreen();
}

void SerializationFrm::SimpleOrComplexLayout(bool complex)
{
    SetOptionFrame(240, 5895, 360, 2400, 4560);
    // The full size is set first; the frame and margin fixes that follow can only make the window
    // taller.
    ResizeTwips(kFullWidth, kFullHeight);
    OK2->hide();
    Cancel2->hide();
    OK->show();
    Cancel->show();
    oSerializationFilesFrame->show();
    for (QWidget* w : std::initializer_list<QWidget*>{SerialDataFileLabel, Serial_DataFile, BrowseDataFile,
                                                      SerialLogFileLabel, SerialLogFile, BrowseLogFile})
        w->show();
    BrowseDataFile->setEnabled(true);
    // Only a concurrent programmer keeps a serialization log.
    for (QWidget* w : std::initializer_list<QWidget*>{SerialLogFileLabel, SerialLogFile, BrowseLogFile})
        w->setEnabled(IsConcurrent);
    Actions->show();
    SimpleFrame->setVisible(!complex);
    ComplexFrame->setVisible(complex);
    oStaplSerializationIndexRangeFrame->hide();
    KeepControlsInsideFrames(this);
    captionfit::FitCaptions(this);
    // Run after KeepControlsInsideFrames, so the window grows to hold the frames as they end up.
    KeepRoomBelowControls(this);
    KeepOnScreen();
}

void SerializationFrm::SimpleRadio_Click()
{
    SimpleOrComplexLayout(false);
    // Mode 1 on a concurrent programmer, 0 otherwise; OK_Click treats both as simple.
    iSerializationMode = IsConcurrent ? 1 : 0;
    VerifySerNum_Click();
}

void SerializationFrm::ComplexRadio_Click()
{
    // With several devices on a concurrent programmer the box is ticked here, and
    // VerifySerNum_Click below then greys it as forced.
    if (IsConcurrent && QuantityAboveOne())
        SetCheckValue(VerifySerNum, 1);
    SimpleOrComplexLayout(true);
    // Mode 3 on a concurrent programmer, 2 otherwise; OK_Click treats both as complex.
    iSerializationMode = IsConcurrent ? 3 : 2;
    VerifySerNum_Click();
}

void SerializationFrm::StaplSerialization()
{
    // The type options are hidden in this layout and all left unchecked. The blockers keep their
    // layout handlers from running.
    m_typeGroup->setExclusive(false);
    for (QAbstractButton* option : m_typeGroup->buttons()) {
        const QSignalBlocker block(option);
        option->setChecked(false);
    }
    m_typeGroup->setExclusive(true);
    VerifySerNum->setEnabled(false);
    VerifySerNum->hide();
    Frame1->hide();
    OK2->hide();
    Cancel2->hide();
    SimpleFrame->hide();
    ComplexFrame->hide();
    oStaplSerializationIndexRangeFrame->show();
    oSerializationFilesFrame->show();
    for (QWidget* w : std::initializer_list<QWidget*>{SerialDataFileLabel, Serial_DataFile, BrowseDataFile,
                                                      SerialLogFileLabel, SerialLogFile, BrowseLogFile}) {
        w->show();
        w->setEnabled(true);
    }
    Actions->show();
    OK->show();
    Cancel->show();
    // The box is hidden, so the engine is handed a size of 1 and verify 0 for this mode.
    iSerialNumSize = 1;
    iVerifySerNum = 0;
    ArrangeStaplLayout();
}

void SerializationFrm::ArrangeStaplLayout()
{
    // Attempt_Retry takes the hidden VerifySerNum's place at the left of the Actions frame.
    Attempt_Retry->move(VerifySerNum->x(), Attempt_Retry->y());
    // d is the height this layout leaves out. With the design sizes it is 2655 + 855 - 1215 = 2295
    // twips, making the window 7000 - 2295 = 4705 twips tall.
    const qint32 d = Height(ComplexFrame) + Height(Frame1) - Height(oStaplSerializationIndexRangeFrame);
    // t is the option frame's bottom, 120 + 855 = 975 twips with the design values. The frames
    // move up by it into the hidden option frame's place: the files frame from 1080 to 105, and
    // the index range from 3240 to 2265.
    const qint32 t = Top(Frame1) + Height(Frame1);
    ResizeTwips(kFullWidth, kFullHeight - d);
    for (QWidget* w :
         std::initializer_list<QWidget*>{oSerializationFilesFrame, Actions, oStaplSerializationIndexRangeFrame})
        w->move(w->x(), twips::ToPixels(Top(w) - t));
    for (QWidget* w : std::initializer_list<QWidget*>{OK, Cancel})
        w->move(w->x(), twips::ToPixels(Top(w) - d));
    KeepControlsInsideFrames(this);
    captionfit::FitCaptions(this);
    KeepRoomBelowControls(this);
    KeepOnScreen();
}

// --- browsing ---

namespace {

// Shows the open dialog through Ui() and returns "" when cancelled. The common-dialog filter is
// converted first, e.g. "Data Files (*.dat)|*.dat|All Files (*.*)|*.*" to "Data Files (*.dat);;All
// Files (*)".
QString Browse(const QString& filter, const QString& folder)
{
    FileDialogRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QtFileFilter(filter);
    request.initialDir = folder;
    return Ui().GetOpenFileName(request);
}

} // namespace

void SerializationFrm::BrowseDataFile_Click()
{
    const QString chosen =
        Browse(QStringLiteral("Data Files (*.dat)|*.dat|All Files (*.*)|*.*"), TheHost().WorkingDirectoryAtLaunch());
    // A cancelled dialog leaves both the box and the member as they were.
    if (chosen.isEmpty())
        return;
    sSerialDataFile = chosen;
    // With the flag set, TextChanged writes the chosen member into the box instead of reading the
    // box into the member.
    bBrowsingDataFile = true;
    TextChanged(Serial_DataFile, sSerialDataFile, &bBrowsingDataFile);
    bBrowsingDataFile = false;
}

void SerializationFrm::BrowseLogFile_Click()
{
    const QString chosen =
        Browse(QStringLiteral("Log Files (*.log)|*.log|All Files (*.*)|*.*"), TheHost().WorkingDirectoryAtLaunch());
    if (chosen.isEmpty())
        return;
    sSerialLogFile = chosen;
    bBrowsingLogFile = true;
    TextChanged(SerialLogFile, sSerialLogFile, &bBrowsingLogFile);
    bBrowsingLogFile = false;
}

void SerializationFrm::BrowseSerialProgram_Click()
{
    const QString chosen = Browse(QStringLiteral("Executable Files (*.exe)|*.exe|All Files (*.*)|*.*"),
                                  TheHost().WorkingDirectoryAtLaunch());
    if (chosen.isEmpty())
        return;
    sSerialProgram = chosen;
    bBrowsingProgram = true;
    TextChanged(SerializeProgram, sSerialProgram, &bBrowsingProgram);
    bBrowsingProgram = false;
}

// --- field tips ---

bool SerializationFrm::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on a watched control shows or hides tips. The event is passed on as it came, so the
    // control still gets it.
    if (event->type() == QEvent::Enter)
        MouseOver(qobject_cast<QWidget*>(watched));
    return QDialog::eventFilter(watched, event);
}

void SerializationFrm::mouseMoveEvent(QMouseEvent* event)
{
    // Only the bare background: a frame or a control under the mouse has its
    // own rule (or none).
    if (!childAt(event->position().toPoint()))
        MouseOver(this);
    QDialog::mouseMoveEvent(event);
}

void SerializationFrm::MouseOver(QWidget* control)
{
    // The lambda takes top before left, unlike Place; all values are in twips.
    const auto show = [](QPlainTextEdit* tip, const QString& text, qint32 top, qint32 left, qint32 width,
                         qint32 height) {
        tip->setPlainText(text);
        Place(tip, left, top, width, height);
        tip->show();
        tip->raise();
    };
    if (control == VerifySerNum) {
        QString text = Lines({"When this feature is selected, the serial number will be verified during VERIFY.",
                              "Otherwise, the serial number will be skipped during VERIFY."});
        if (IsConcurrent)
            text += QStringLiteral("\r\n")
                + Lines({"NOTE: If Quantity is more", "than one, this feature is", "automatically turned ON."});
        // The concurrent tip carries three more lines, so its pane is taller (2030 twips against
        // 1450).
        show(txtVerifySerialNumberTip, text, 3120, 600, 1935, IsConcurrent ? 2030 : 1450);
        txtAttemptRetryTip->hide();
        txtSerialDataFileTip->hide();
    } else if (control == Attempt_Retry) {
        if (IsConcurrent)
            show(txtAttemptRetryTip,
                 Lines({"When this feature is selected, the system", "will store the serial numbers written into",
                        "devices that failed programming. After", "all of the serial numbers have been",
                        "written into devices, both passed and", "failed, the system will attempt to reuse",
                        "those serial numbers."}),
                 3120, 3240, 3015, 1455);
        else
            show(txtAttemptRetryTip,
                 Lines({"When this feature is selected, the serial", "number on a device that fails",
                        "programming will be programmed into", "the next device."}),
                 3120, 3240, 3015, 850);
        txtVerifySerialNumberTip->hide();
        txtSerialDataFileTip->hide();
    } else if (control == Serial_DataFile) {
        // Modes 2 and 3 are the complex ones, which add the note about the custom program and use
        // a larger pane.
        const bool complex = iSerializationMode == 2 || iSerializationMode == 3;
        QString text = QStringLiteral("Specify the location and name of the data file.");
        if (complex)
            text += QStringLiteral("\r\n")
                + Lines({"IMPORTANT: This file location/name must match the",
                         "location/name of the specified data file in the custom", "serialization program."});
        show(txtSerialDataFileTip, text, 2060, 1080, complex ? 3975 : 3475, complex ? 855 : 285);
    } else if (control == SerialDataFileLabel || control == BrowseDataFile || control == SerialLogFileLabel
               || control == SerialLogFile || control == BrowseLogFile) {
        // These controls hide only the data-file tip; the verify and retry tips stay until the
        // mouse reaches another field or the background.
        txtSerialDataFileTip->hide();
    } else if (control == this) {
        for (QPlainTextEdit* tip : {txtVerifySerialNumberTip, txtAttemptRetryTip, txtSerialDataFileTip})
            tip->hide();
    }
}

// --- OK, OK2, Cancel ---

void SerializationFrm::ErrorBox(const QString& text, QWidget* focus, bool empty)
{
    // The box's answer is not used; the caller stops after any error box.
    AppMsgBox(text, vb::vbOKOnly, QStringLiteral("Error"));
    // The box is cleared only when empty is passed, so the operator retypes instead of mending.
    if (auto* box = qobject_cast<QLineEdit*>(focus); box && empty)
        box->clear();
    // A disabled field, such as First_Ser_Num while resuming is ticked, is not given focus.
    if (focus && focus->isEnabled())
        focus->setFocus();
}

bool SerializationFrm::ValidateBufferAddress()
{
    const QString text = Buffer_Address->text();
    if (text.isEmpty()) {
        ErrorBox(QStringLiteral("Buffer address for Serial Number not specified. Please enter a value."),
                 Buffer_Address);
        return false;
    }
    QString asked = text;
    // The engine judges the text by the radix shown. false is Ask's fallback value, so a failed
    // engine call is reported as an invalid value.
    const bool valid = iHexDisplay != 0 ? Ask([&] { return Engine().IsValidHexText(asked); }, false)
                                        : Ask([&] { return Engine().IsValidDecimalText(asked); }, false);
    if (!valid) {
        ErrorBox(iHexDisplay != 0
                     ? QStringLiteral("The value entered is not a Valid Hex value, Please enter a new value.")
                     : QStringLiteral("The Value Entered is not a Valid Decimal value, Please enter a new value."),
                 Buffer_Address, true);
        return false;
    }
    return true;
}

bool SerializationFrm::ValidateDataFile()
{
    // A name made only of spaces counts as empty; the box is then cleared.
    if (sSerialDataFile.trimmed().isEmpty()) {
        ErrorBox(QStringLiteral("Error, You must enter a Serialization Data File."), Serial_DataFile, true);
        return false;
    }
    // The name with its extension is written back to the box as well, so the operator sees what
    // the engine is given.
    sSerialDataFile = AddDefaultExtension(sSerialDataFile, QStringLiteral("dat"));
    Serial_DataFile->setText(sSerialDataFile);
    return true;
}

bool SerializationFrm::ValidateLogFile()
{
    // A disabled log box (non-concurrent) may stay empty.
    if (sSerialLogFile.trimmed().isEmpty() && SerialLogFile->isEnabled()) {
        ErrorBox(QStringLiteral("Error, You must enter a Serialization Log File."), SerialLogFile, true);
        return false;
    }
    // Only a concurrent programmer's log name gets the ".log" extension.
    if (IsConcurrent) {
        sSerialLogFile = AddDefaultExtension(sSerialLogFile, QStringLiteral("log"));
        SerialLogFile->setText(sSerialLogFile);
    }
    return true;
}

bool SerializationFrm::ValidateComplexSettings()
{
    // The checks run in order: the program, then the first serial number, then the last; the first
    // one that fails ends the validation.
    if (sSerialProgram.isEmpty()) {
        ErrorBox(QStringLiteral("Error, You must enter a Serialization Program File."), SerializeProgram);
        return false;
    }
    const QString trimmed = sSerialProgram.trimmed();
    // The engine turns the trimmed text into the program's path. An empty answer, or the fallback,
    // fails below.
    const QString program = Ask([&] { return Engine().SerializationValueAt314(trimmed); }, QString());
    // A relative program path is found from the launch folder; the process's
    // own current folder is left alone.
    const QFileInfo file(QDir(TheHost().WorkingDirectoryAtLaunch()), program);
    // An absolute program path is taken as it stands; QFileInfo ignores the folder for it.
    if (program.isEmpty() || !file.isFile()) {
        ErrorBox(QStringLiteral("Error, You must enter an existing Serialization Program File."), SerializeProgram);
        return false;
    }
    // A ticked resume box allows an empty first serial number, which then comes from the data
    // file.
    if (sFirstSerNum.isEmpty() && CheckValue(chkResumeSn) == 0) {
        ErrorBox(QStringLiteral("Error, You must enter a starting serial number."), First_Ser_Num);
        return false;
    }
    if (sLastSerNum.isEmpty()) {
        ErrorBox(QStringLiteral("Error, You must enter a last serial number."), Last_Ser_Num);
        return false;
    }
    return true;
}

bool SerializationFrm::ValidateIndexRange()
{
    // Only emptiness is checked here; the text goes to the engine as sFirstSerNum.
    if (oIndexRange->text().isEmpty()) {
        ErrorBox(QStringLiteral("Error, You must enter valid index numbers and/or ranges."), oIndexRange);
        return false;
    }
    return true;
}

QString SerializationFrm::AddDefaultExtension(const QString& path, const QString& extension)
{
    // Only the file's own name counts: a "." in a folder name is no extension.
    const QString name = QFileInfo(path).fileName();
    // Examples: "run.txt" is kept, "C:/a.b/job" becomes "C:/a.b/job.dat", and "run." becomes
    // "run.dat".
    if (name.contains(QLatin1Char('.')) && !name.endsWith(QLatin1Char('.')))
        return path;
    // The status line reports every name that had an extension added.
    if (gHost)
        gHost->AddStatusTextLine(extension + QStringLiteral(" extension added to ") + path);
    return name.endsWith(QLatin1Char('.')) ? path + extension : path + QLatin1Char('.') + extension;
}

void SerializationFrm::OK_Click()
{
    const bool simple = iSerializationMode == 0 || iSerializationMode == 1;
    // The address is checked only where the operator can see and mend it.
    if (simple && !ValidateBufferAddress())
        return;
    // Both file checks run before either failure returns, so two error boxes can follow each
    // other.
    const bool dataFile = ValidateDataFile();
    const bool logFile = ValidateLogFile();
    if (!dataFile || !logFile)
        return;
    if ((iSerializationMode == 2 || iSerializationMode == 3) && !ValidateComplexSettings())
        return;
    if (iSerializationMode == 4 && !ValidateIndexRange())
        return;
    if (simple)
        iSerialNumSize = qint16(SerialNumSizeCombo->currentIndex() + 1);

    QXPgmrControl& e = Engine();
    const QString bufferAddress = Buffer_Address->text();
    // Copied before the call and written back to the engine after it succeeds, as the existing
    // note below says.
    const qint16 verify = iVerifySerNum;
    // Preset to failure, so a result that was never assigned counts as an error.
    qint16 result = 1;
    try {
        result =
            e.RunSerialization(iSerializationMode, qint32(iSerialNumSize), sSerialDataFile, bufferAddress, lBytesToSkip,
                               qint32(iByteOrder), qint32(verify), sSerialLogFile, qint32(iAttemptRetry), iHexDisplay,
                               sFirstSerNum, sLastSerNum, sSerialProgram, qint32(iResumeSn));
    } catch (const AutomationError& error) {
        // The engine could not take the settings: its own words, and the log.
        AppMsgBox(error.Description(), vb::vbCritical, QStringLiteral("Error"));
        WriteLogInfo(error.Description(), true);
        Unload();
        return;
    }
    // A non-zero result counts as failure: the operator is told, and the window unloads without
    // reading the engine's paths back.
    if (result != 0) {
        AppMsgBox(QStringLiteral("Error in Serialization Process. Please Contact Customer Support"), vb::vbOKOnly,
                  QStringLiteral("SEVERE"));
        Unload();
        return;
    }
    // The paths the engine settled on are shown. When the engine cannot be asked, the dialog's own
    // member is shown instead.
    Serial_DataFile->setText(Ask([&] { return e.SerialDataFilePath(); }, sSerialDataFile));
    if (IsConcurrent)
        SerialLogFile->setText(Ask([&] { return e.SerialLogFilePath(); }, sSerialLogFile));
    // The verify setting the engine was handed, not the (maybe hidden) box's.
    Try([&] { e.SerialVerifyEnabled(verify != 0); });
    Unload();
}

void SerializationFrm::OK2_Click()
{
    // OK2 acts only while None is chosen; otherwise the click does nothing and the window stays
    // open.
    if (!None->isChecked())
        return;
    Try([&] { Engine().DisableSerialization(); });
    Unload();
}

void SerializationFrm::Cancel_Click()
{
    // Nothing is sent to the engine. The edited members stay, but the next load reads most of them
    // again from the engine.
    Unload();
}

void SerializationFrm::Cancel2_Click()
{
    // Cancel2, shown in the None layout, does the same as Cancel.
    Unload();
}
