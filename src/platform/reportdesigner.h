#pragma once

#include "reporttemplate.h"

#include <QDialog>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class Messages;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;

// The page of a template as the designer draws it: the bands stacked from top
// to bottom, each under a caption strip, with their objects. Objects are
// selected with the mouse, moved by dragging, resized by their handles; a
// band's lower edge sets its height. Lengths snap to half millimetres.
class ReportDesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReportDesignCanvas(QWidget* parent = nullptr);

    void setReportTemplate(ReportTemplate* t);
    ReportTemplate* reportTemplate() const { return template_; }

    void setZoom(double zoom);
    double zoom() const { return zoom_; }
    double pxPerMm() const;

    int selectedBand() const { return band_; }
    int selectedObject() const { return object_; }
    ReportObject* currentObject() const;
    ReportBand* currentBand() const;
    void select(int band, int object);

    // Where a band's objects start and where an object lies, in widget pixels.
    QPointF bandOrigin(int band) const;
    QRectF bandRect(int band) const;
    QRectF objectRect(int band, int object) const;

    QSize sizeHint() const override;

    static constexpr double Snap = 0.5; // mm

Q_SIGNALS:
    void selectionChanged();
    // The template was edited on the canvas.
    void edited();
    void editTextRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    // Handles: 0..7 around a rectangle (corners and edge middles), 0 and 1 the
    // ends of a line.
    QList<QRectF> handles(int band, int object) const;
    int handleAt(const QPointF& p) const;
    bool hitObject(const QPointF& p, int* band, int* object) const;
    int bandAt(const QPointF& p) const;
    int bandEdgeAt(const QPointF& p) const;
    static double snap(double mm);

    ReportTemplate* template_ = nullptr;
    double zoom_ = 1.0;
    int band_ = -1;
    int object_ = -1;

    Drag drag_ = Drag::None;
    int handle_ = -1;
    QPointF pressPos_;
    ReportObject before_;
    double bandHeightBefore_ = 0;
    bool dragChanged_ = false;
};

// The template designer: a page view, a property panel and a tool bar to
// add and delete objects and bands, insert variables and fields, set up the
// page and save to the file the template came from. It never previews.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // `tokens` are the variables and fields offered by "插入变量" (without
    // brackets); `dataSets` the data sources a line band may be bound to.
    ReportDesigner(const QString& filePath, const ReportTemplate& t, const QStringList& tokens,
                   const QStringList& dataSets, Messages& messages, QWidget* parent = nullptr);

    ReportTemplate& reportTemplate() { return template_; }
    const QString& filePath() const { return path_; }
    bool isModified() const { return modified_; }
    ReportDesignCanvas* canvas() const { return canvas_; }

    // Writes the template to its file; reports a failure ("保存失败").
    bool save();
    // Puts "[token]" into the selected text, or into a new text object of the
    // selected band.
    void insertToken(const QString& token);
    void addObject(ReportObjectType type);
    void deleteSelection();
    void addBand(BandType type, const QString& dataSet = QString());

    QAction* actionSave = nullptr;
    QAction* actionAddText = nullptr;
    QAction* actionAddLine = nullptr;
    QAction* actionAddBox = nullptr;
    QAction* actionAddPicture = nullptr;
    QAction* actionDelete = nullptr;
    QAction* actionInsertToken = nullptr;
    QAction* actionAddBand = nullptr;
    QAction* actionDeleteBand = nullptr;
    QAction* actionPageSetup = nullptr;
    QAction* actionZoomIn = nullptr;
    QAction* actionZoomOut = nullptr;

public Q_SLOTS:
    void reject() override;

private:
    void buildPanel(QWidget* panel);
    void loadPanel();
    void applyPanel();
    void markModified();
    void chooseToken();
    void chooseBand();
    void deleteBand();
    void pageSetup();
    void editText();

    QString path_;
    ReportTemplate template_;
    QStringList tokens_;
    QStringList dataSets_;
    Messages& messages_;
    bool modified_ = false;
    bool loading_ = false;

    ReportDesignCanvas* canvas_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* status_ = nullptr;

    QGroupBox* objectBox_ = nullptr;
    QLineEdit* name_ = nullptr;
    QDoubleSpinBox* x_ = nullptr;
    QDoubleSpinBox* y_ = nullptr;
    QDoubleSpinBox* w_ = nullptr;
    QDoubleSpinBox* h_ = nullptr;
    QPlainTextEdit* text_ = nullptr;
    QDoubleSpinBox* fontSize_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QComboBox* hAlign_ = nullptr;
    QComboBox* vAlign_ = nullptr;
    QCheckBox* wrap_ = nullptr;
    QComboBox* format_ = nullptr;
    QCheckBox* frame_[4] = {};
    QDoubleSpinBox* lineWidth_ = nullptr;

    QGroupBox* bandBox_ = nullptr;
    QLabel* bandType_ = nullptr;
    QDoubleSpinBox* bandHeight_ = nullptr;
    QComboBox* bandDataSet_ = nullptr;
};
