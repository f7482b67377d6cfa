/*
 * Edits the shop's details and logo. The constructor reads CompanyDetails into six fields and a
 * picture label, values() gathers them back, and Button1Click saves them through
 * CompanyDetails::save. The logo lives in two members that are kept in step: logo_ holds the JPEG
 * bytes that are saved, and shown_ holds the decoded picture on screen. loadPictureFile and
 * removePicture change both and then call showLogo. The label's double-click and context menu
 * reach eventFilter, which opens a file or the popup menu.
 */
#include "TF_Company.h"

#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "refusal.h"
#include "tdm.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The largest picture file taken as a logo.
constexpr qint64 kMaxPictureBytes = 16 * 1024 * 1024;
} // namespace

TF_Company::TF_Company(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    using FormKit::addRow;
    using FormKit::named;
    setObjectName(QStringLiteral("F_Company"));
    setWindowTitle(QStringLiteral("本单位基本信息"));

    auto* fields = new QWidget(this);
    AdvEdit1 = named<QLineEdit>("AdvEdit1", fields);
    AdvEdit2 = named<QLineEdit>("AdvEdit2", fields);
    AdvEdit3 = named<QLineEdit>("AdvEdit3", fields);
    AdvEdit5 = named<QLineEdit>("AdvEdit5", fields);
    AdvEdit4 = named<QLineEdit>("AdvEdit4", fields);
    AdvEdit6 = named<QLineEdit>("AdvEdit6", fields);
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit6})
        e->setMaxLength(FieldLengths::Name);
    for (QLineEdit* e : {AdvEdit3, AdvEdit5, AdvEdit4})
        e->setMaxLength(FieldLengths::ShortText);
    AdvEdit1->setMinimumWidth(300);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    addRow(grid, 0, 0, QStringLiteral("单位名称："), AdvEdit1);
    addRow(grid, 1, 0, QStringLiteral("单位地址："), AdvEdit2);
    addRow(grid, 2, 0, QStringLiteral("邮政编码："), AdvEdit3);
    addRow(grid, 3, 0, QStringLiteral("传真号码："), AdvEdit5);
    addRow(grid, 4, 0, QStringLiteral("联系电话："), AdvEdit4);
    addRow(grid, 5, 0, QStringLiteral("网    址："), AdvEdit6);
    grid->setRowStretch(6, 1);

    GroupBox1 = new QGroupBox(QStringLiteral("企业标识(鼠标右键操作)"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(180, 180);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setToolTip(QStringLiteral("双击或右键“打开图片”选择企业标识"));
    // A QLabel has no click signal, so the filter routes its double-click and context-menu events
    // to eventFilter.
    Image1->installEventFilter(this);
    auto* pictureLayout = new QVBoxLayout(GroupBox1);
    pictureLayout->addWidget(Image1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(QStringLiteral("打开图片"), this, [this] { openPicture(); });
    PopupMenu1->addAction(QStringLiteral("删除图片"), this, [this] { removePicture(); });

    keys_ = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys_);
    Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter walks the fields; from the web address it reaches the save button.
    keys_->setEnterOrder({AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit5, AdvEdit4, AdvEdit6, Button1});

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(fields, 1);
    top->addWidget(GroupBox1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(14);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // The lambda assigns only after read returns, so when reading throws, stored stays
    // default-constructed and the dialog still opens.
    CompanyDetails::Values stored;
    guarded(messages_, Messages::SystemInfo(), [&] { stored = CompanyDetails::read(dm_.db()); });
    FieldLengths::setStoredText(AdvEdit1, stored.name);
    FieldLengths::setStoredText(AdvEdit2, stored.address);
    FieldLengths::setStoredText(AdvEdit3, stored.postalCode);
    FieldLengths::setStoredText(AdvEdit5, stored.fax);
    FieldLengths::setStoredText(AdvEdit4, stored.tel);
    FieldLengths::setStoredText(AdvEdit6, stored.net);
    // A stored logo that is no JPEG picture is not printed, so it is not shown either.
    if (CompanyDetails::isJpeg(stored.logo) && shown_.loadFromData(stored.logo, "JPEG")) logo_ = stored.logo;
    showLogo();
}

// The order follows the constructor's rows, not the member numbers: fax (AdvEdit5) comes before
// telephone (AdvEdit4).
CompanyDetails::Values TF_Company::values() const {
    return {AdvEdit1->text(),
            AdvEdit2->text(),
            AdvEdit3->text(),
            AdvEdit5->text(),
            AdvEdit4->text(),
            AdvEdit6->text(),
            logo_};
}

QByteArray TF_Company::jpegBytes(const QImage& image) {
    QImage flat = image;
    if (image.hasAlphaChannel()) {
        // JPEG has no transparency: what is see-through lies on white paper.
        flat = QImage(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty result on a failed encode is what loadPictureFile treats as an unusable picture.
    if (!flat.save(&buffer, "JPEG")) return {};
    return bytes;
}

bool TF_Company::loadPictureFile(const QString& file) {
    QFile f(file);
    QByteArray bytes;
    // A file that cannot be opened, or that is larger than kMaxPictureBytes (16 MiB), leaves bytes
    // empty and ends in the same refusal as an undecodable one; for example, a 20 MiB PNG is never
    // read.
    if (f.open(QIODevice::ReadOnly) && f.size() <= kMaxPictureBytes) bytes = f.readAll();
    QImage image;
    QByteArray jpeg;
    // A JPEG file is taken byte for byte; any other picture is encoded anew.
    if (!bytes.isEmpty() && image.loadFromData(bytes))
        jpeg = CompanyDetails::isJpeg(bytes) ? bytes : jpegBytes(image);
    // A refused file leaves both logo_ and shown_ as they were.
    if (jpeg.isEmpty()) {
        messages_.information(Messages::SystemInfo(),
                              QStringLiteral("“%1”不是可用的图片文件，请选择JPEG、BMP、PNG等格式的图片！")
                                  .arg(QFileInfo(file).fileName()));
        return false;
    }
    logo_ = jpeg;
    // The picture as it will be printed.
    if (!shown_.loadFromData(jpeg, "JPEG")) shown_ = image;
    showLogo();
    return true;
}

void TF_Company::openPicture() {
    QFileDialog dialog(this, QStringLiteral("打开图片"), DataGrid::startFolder());
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif)"), QStringLiteral("所有文件 (*)")});
    // A cancelled dialog or an empty selection changes nothing.
    if (runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    loadPictureFile(dialog.selectedFiles().front());
}

void TF_Company::removePicture() {
    // Clearing both members makes the next save store an empty logo.
    logo_.clear();
    shown_ = QImage();
    showLogo();
}

void TF_Company::showLogo() {
    // With no decoded picture the label shows the placeholder text in place of a pixmap.
    if (shown_.isNull()) {
        Image1->setPixmap(QPixmap());
        Image1->setText(QStringLiteral("（无企业标识）"));
        return;
    }
    // The picture is scaled to fit 4 pixels inside the label's contents while keeping its shape;
    // if the contents were 176×176, a 400×200 picture would become 172×86.
    const QSize room = Image1->contentsRect().size() - QSize(4, 4);
    Image1->setPixmap(QPixmap::fromImage(shown_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TF_Company::Button1Click() {
    const CompanyDetails::Values v = values();
    Check refused;
    // When guarded returns false, or showRefusal reports a refusal, the dialog stays open with the
    // values still in the fields.
    if (!guarded(messages_, Messages::SaveFailed(), [&] { refused = CompanyDetails::save(dm_, v); })) return;
    if (showRefusal(messages_, this, refused)) return;
    messages_.information(Messages::SystemInfo(), QStringLiteral("保存成功！"));
    accept();
}

bool TF_Company::eventFilter(QObject* watched, QEvent* event) {
    // Only Image1's double-click and context menu are taken; every other event goes on to QDialog.
    if (watched == Image1) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            openPicture();
            // Returning true consumes the event, so the label does not also handle it.
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            PopupMenu1->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
