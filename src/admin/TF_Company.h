#pragma once

#include "companydetails.h"

#include <QDialog>
#include <QImage>

class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class DialogKeys;
class Messages;
class TDM;

// "本单位基本信息": the shop's name, address, numbers and logo, printed on
// every document. A save takes effect at once through the operator context.
// The logo is kept as JPEG: a picture of another format is converted when it
// is chosen.
class TF_Company : public QDialog {
    Q_OBJECT
public:
    TF_Company(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The details the controls hold.
    CompanyDetails::Values values() const;
    // The logo as stored: JPEG bytes, empty when there is none.
    const QByteArray& logo() const { return logo_; }

    // Takes a picture file as the logo: a JPEG file unchanged, any other
    // picture converted to JPEG (transparent parts on white). A file that is
    // no picture is refused with a message and the logo stays. True when taken.
    bool loadPictureFile(const QString& file);
    // Asks for a picture file ("打开图片", a double-click on the picture).
    void openPicture();
    void removePicture(); // 删除图片

    // The JPEG form of a picture; empty when it cannot be encoded.
    static QByteArray jpegBytes(const QImage& image);

    void Button1Click(); // 保存(F5)

    QLineEdit* AdvEdit1 = nullptr; // 单位名称
    QLineEdit* AdvEdit2 = nullptr; // 单位地址
    QLineEdit* AdvEdit3 = nullptr; // 邮政编码
    QLineEdit* AdvEdit5 = nullptr; // 传真号码
    QLineEdit* AdvEdit4 = nullptr; // 联系电话
    QLineEdit* AdvEdit6 = nullptr; // 网址
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Image1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showLogo();

    TDM& dm_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
    QByteArray logo_;
    QImage shown_;
};
