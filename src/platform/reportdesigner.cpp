/*
 * Provides a visual editor for report templates. A canvas widget draws the page, bands and objects
 * of a ReportTemplate, whose sizes are in millimetres scaled to pixels, and lets the user select,
 * move and resize objects and drag band heights with the mouse or keys. A dialog wraps the canvas
 * with a toolbar, a property panel and small dialogs for pages, bands and tokens. The dialog keeps
 * its own template copy and gives the canvas a pointer to it, so both edit the same data. The
 * canvas reports changes through its selectionChanged, edited and editTextRequested signals, and
 * the dialog reloads its panel and marks the work modified. Panel edits flow back through
 * applyPanel, nothing is written until save, and closing asks whether to save unsaved changes.
 */
#include "reportdesigner.h"

#include "messages.h"
#include "modal.h"
#include "reportengine.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double Pad = 16;     // px around the page
constexpr double Caption = 18; // px of a band's caption strip
// Side length in pixels of the square grab handles drawn on the selected object; handleAt widens
// each handle by 2 px on every side when hit testing.
constexpr double HandleSize = 7;

// Builds the text of a band's caption strip: type caption, two spaces, band name, and the data set
// in parentheses only for band types that take one.
QString bandLabel(const ReportBand& b) {
    QString s = bandTypeCaption(b.type) + QStringLiteral("  ") + b.name;
    if (bandTypeHasDataSet(b.type)) s += QStringLiteral("  (") + b.dataSet + ')';
    return s;
}

// Projects p onto segment a–b and clamps the parameter t to [0,1], so points beyond an end measure
// to that end. When a and b coincide, len2 is 0, t stays 0 and the distance is to a. Example:
// a=(0,0), b=(10,0), p=(15,3) gives t=1.5, clamped to 1, q=(10,0), distance hypot(5,3)≈5.83.
double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + t * ab;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Turns the band type key into a name prefix with its first character upper-cased; addBand passes
// it to uniqueName.
QString bandNamePrefix(BandType t) {
    QString k = bandTypeKey(t);
    k[0] = k[0].toUpper();
    return k;
}

} // namespace

// ---------------------------------------------------------------- canvas

ReportDesignCanvas::ReportDesignCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportDesignCanvas"));
    // Strong focus lets the canvas receive arrow and Delete keys; mousePressEvent also calls
    // setFocus on each left click.
    setFocusPolicy(Qt::StrongFocus);
    // Tracking makes mouseMoveEvent fire with no button held, which drives the hover cursor shapes
    // over handles and band edges.
    setMouseTracking(true);
    // paintEvent fills the whole widget gray before drawing anything, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Stores the pointer without owning it, clears the selection and resizes to the new sizeHint. The
// dialog calls it again after band or page changes because the scroll area does not resize the
// canvas itself. It emits no selectionChanged, so callers reload their panel themselves.
void ReportDesignCanvas::setReportTemplate(ReportTemplate* t) {
    template_ = t;
    band_ = object_ = -1;
    updateGeometry();
    resize(sizeHint());
    update();
}

void ReportDesignCanvas::setZoom(double zoom) {
    // Zoom is limited to 0.4–4.0; for example the zoom-in button at 4.0 asks for 5.0 and stays at
    // 4.0.
    zoom_ = std::clamp(zoom, 0.4, 4.0);
    updateGeometry();
    resize(sizeHint());
    update();
}

double ReportDesignCanvas::pxPerMm() const {
    // Logical DPI over 25.4 mm per inch; at 96 dpi and zoom 1 this gives about 3.78 px per mm,
    // used for both axes.
    return zoom_ * logicalDpiX() / 25.4;
}

// Bounds-checks both indices, so indices left stale by a removal yield null instead of a bad
// pointer. The pointer refers into the band's object list and is only good until that list is
// changed.
ReportObject* ReportDesignCanvas::currentObject() const {
    if (!template_ || band_ < 0 || band_ >= template_->bands.size()) return nullptr;
    ReportBand& b = template_->bands[band_];
    return object_ >= 0 && object_ < b.objects.size() ? &b.objects[object_] : nullptr;
}

ReportBand* ReportDesignCanvas::currentBand() const {
    if (!template_ || band_ < 0 || band_ >= template_->bands.size()) return nullptr;
    return &template_->bands[band_];
}

// Does nothing when the selection is unchanged and forces the object to -1 when no band is given.
// Indices are not checked here; currentBand and currentObject check them on use.
void ReportDesignCanvas::select(int band, int object) {
    if (band == band_ && object == object_) return;
    band_ = band;
    object_ = band < 0 ? -1 : object;
    update();
    Q_EMIT selectionChanged();
}

// Stacks every band above this one, each taking its caption strip plus its height in pixels, then
// skips this band's caption. x starts at the left margin, so object coordinates are relative to
// the printable area. Example: Pad 16, Caption 18, ppm 4, band 0 10 mm high: band 1's origin y is
// 16 + (18 + 40) + 18 = 92.
QPointF ReportDesignCanvas::bandOrigin(int band) const {
    const double ppm = pxPerMm();
    double y = Pad;
    for (int i = 0; i < band; ++i)
        y += Caption + template_->bands[i].height * ppm;
    return QPointF(Pad + template_->page.margins.left() * ppm, y + Caption);
}

QRectF ReportDesignCanvas::bandRect(int band) const {
    const double ppm = pxPerMm();
    const QPointF o = bandOrigin(band);
    // The band rectangle spans the full page width from Pad, not from the margin, and starts below
    // its caption strip.
    return QRectF(Pad, o.y(), template_->page.width * ppm, template_->bands[band].height * ppm);
}

QRectF ReportDesignCanvas::objectRect(int band, int object) const {
    const double ppm = pxPerMm();
    const QPointF o = bandOrigin(band);
    const ReportObject& ob = template_->bands[band].objects[object];
    // Object millimetres are offsets from the band origin. A line's w or h may be negative, giving
    // a rectangle that is not normalized.
    return QRectF(o.x() + ob.x * ppm, o.y() + ob.y * ppm, ob.w * ppm, ob.h * ppm);
}

QSize ReportDesignCanvas::sizeHint() const {
    // With no template the canvas asks for 400×300. Otherwise the width is the page plus padding
    // on both sides, and the height is padding plus every caption and band, at least 200 px.
    if (!template_) return QSize(400, 300);
    const double ppm = pxPerMm();
    double h = 2 * Pad;
    for (const ReportBand& b : template_->bands)
        h += Caption + b.height * ppm;
    return QSize(static_cast<int>(template_->page.width * ppm + 2 * Pad),
                 static_cast<int>(std::max(h, 200.0)));
}

// Rectangle-like objects get eight handles clockwise from the top-left: 0 top-left, 1 top middle,
// 2 top-right, 3 right middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. The
// resize code in mouseMoveEvent relies on this order. Lines get two: 0 at the start (x,y) and 1 at
// the end (x+w,y+h).
QList<QRectF> ReportDesignCanvas::handles(int band, int object) const {
    QList<QRectF> out;
    if (!template_ || band < 0 || object < 0) return out;
    const QRectF r = objectRect(band, object);
    const auto at = [](QPointF c) {
        return QRectF(c.x() - HandleSize / 2, c.y() - HandleSize / 2, HandleSize, HandleSize);
    };
    if (template_->bands[band].objects[object].type == ReportObjectType::Line) {
        out << at(r.topLeft()) << at(r.bottomRight());
        return out;
    }
    const double cx = r.center().x(), cy = r.center().y();
    out << at(r.topLeft()) << at({cx, r.top()}) << at(r.topRight()) << at({r.right(), cy})
        << at(r.bottomRight()) << at({cx, r.bottom()}) << at(r.bottomLeft()) << at({r.left(), cy});
    return out;
}

// Returns the first handle of the current selection whose square, widened by 2 px, contains p; -1
// when none does or nothing is selected.
int ReportDesignCanvas::handleAt(const QPointF& p) const {
    const QList<QRectF> hs = handles(band_, object_);
    for (int i = 0; i < hs.size(); ++i)
        if (hs[i].adjusted(-2, -2, 2, 2).contains(p)) return i;
    return -1;
}

// Searches bands and objects last to first, so the object painted last, and thus on top, wins an
// overlap. A line hits within 4 px of its segment; other objects hit inside their normalized
// rectangle grown by 2 px. The outputs are written only on a hit.
bool ReportDesignCanvas::hitObject(const QPointF& p, int* band, int* object) const {
    for (int b = template_->bands.size() - 1; b >= 0; --b) {
        const QList<ReportObject>& objs = template_->bands[b].objects;
        for (int o = objs.size() - 1; o >= 0; --o) {
            const QRectF r = objectRect(b, o);
            const bool hit = objs[o].type == ReportObjectType::Line
                                 ? distanceToSegment(p, r.topLeft(), r.bottomRight()) <= 4
                                 : r.normalized().adjusted(-2, -2, 2, 2).contains(p);
            if (hit) {
                *band = b;
                *object = o;
                return true;
            }
        }
    }
    return false;
}

int ReportDesignCanvas::bandAt(const QPointF& p) const {
    for (int b = 0; b < template_->bands.size(); ++b) {
        const QRectF r = bandRect(b);
        // The test area includes the caption strip above the band, so clicking a caption selects
        // its band; padding around the page gives -1.
        if (QRectF(r.left(), r.top() - Caption, r.width(), r.height() + Caption).contains(p)) return b;
    }
    return -1;
}

int ReportDesignCanvas::bandEdgeAt(const QPointF& p) const {
    for (int b = 0; b < template_->bands.size(); ++b) {
        const QRectF r = bandRect(b);
        // Matches within 3 px above or below a band's bottom edge; bands are tried top to bottom
        // and the first match wins.
        if (p.x() >= r.left() && p.x() <= r.right() && std::abs(p.y() - r.bottom()) <= 3) return b;
    }
    return -1;
}

double ReportDesignCanvas::snap(double mm) {
    // Rounds a millimetre value to the nearest multiple of Snap; moves, resizes and band heights
    // all pass through it.
    return std::round(mm / Snap) * Snap;
}

void ReportDesignCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    if (!template_) return;
    p.setRenderHint(QPainter::Antialiasing);
    const double ppm = pxPerMm();
    // The white sheet's height comes from sizeHint, so it covers every band whatever the
    // template's page height is.
    const QSize s = sizeHint();
    const QRectF page(Pad, Pad, template_->page.width * ppm, s.height() - 2 * Pad);
    p.fillRect(page, Qt::white);

    // Margins of the printable area.
    p.setPen(QPen(QColor(180, 180, 220), 1, Qt::DashLine));
    const double left = Pad + template_->page.margins.left() * ppm;
    const double right = Pad + (template_->page.width - template_->page.margins.right()) * ppm;
    p.drawLine(QPointF(left, page.top()), QPointF(left, page.bottom()));
    p.drawLine(QPointF(right, page.top()), QPointF(right, page.bottom()));

    // A Report is built from the template on each paint only to look up picture images for Picture
    // objects.
    const Report preview(*template_);
    for (int b = 0; b < template_->bands.size(); ++b) {
        const ReportBand& band = template_->bands[b];
        const QRectF r = bandRect(b);
        const QRectF cap(r.left(), r.top() - Caption, r.width(), Caption);
        // A caption is highlighted only when its band is selected with no object, matching what
        // the band panel then edits.
        p.fillRect(cap, b == band_ && object_ < 0 ? QColor(156, 192, 232) : QColor(221, 230, 240));
        p.setPen(QColor(60, 60, 60));
        QFont f = font();
        f.setPointSizeF(8);
        p.setFont(f);
        p.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandLabel(band));
        p.setPen(QPen(QColor(160, 160, 160), 1, Qt::DotLine));
        p.drawLine(r.bottomLeft(), r.bottomRight());

        p.save();
        // Clips objects to their band so anything reaching past it is cut off; the height is kept
        // at least 1 px so a zero-height band still gets a non-empty clip.
        p.setClipRect(QRectF(page.left(), r.top(), page.width(), std::max(r.height(), 1.0)));
        for (int o = 0; o < band.objects.size(); ++o) {
            const ReportObject& ob = band.objects[o];
            const QRectF orr = objectRect(b, o);
            // Text objects without all four frame sides get a light dotted outline so they stay
            // visible and clickable in the designer.
            if (ob.type == ReportObjectType::Text && ob.frame.size() < 4) {
                p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
                p.setBrush(Qt::NoBrush);
                p.drawRect(orr);
            }
            QImage picture;
            if (ob.type == ReportObjectType::Picture) {
                picture = preview.picture(ob);
                // A picture that cannot be loaded is shown as a dashed box labelled with the
                // object's name.
                if (picture.isNull()) {
                    p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DashLine));
                    p.drawRect(orr);
                    p.drawText(orr, Qt::AlignCenter, ob.name);
                }
            }
            // Only Text objects pass their text; other types get an empty string.
            paintReportObject(p, ob, orr, ppm, ob.type == ReportObjectType::Text ? ob.text : QString(),
                              picture);
        }
        p.restore();
    }

    // The selection is drawn after all bands and outside any clip, so its outline and handles lie
    // on top.
    if (const ReportObject* sel = currentObject()) {
        const QRectF r = objectRect(band_, object_);
        p.setPen(QPen(QColor(0, 90, 220), 1));
        p.setBrush(Qt::NoBrush);
        if (sel->type != ReportObjectType::Line) p.drawRect(r.normalized());
        p.setBrush(QColor(0, 90, 220));
        for (const QRectF& h : handles(band_, object_))
            p.drawRect(h);
    }
}

// Tries, in order: a handle of the current selection, then any object, then a band's bottom edge,
// then the band under the cursor. Resize and move save the object in before_, so later moves are
// computed from the press position instead of adding up small steps.
void ReportDesignCanvas::mousePressEvent(QMouseEvent* event) {
    if (!template_ || event->button() != Qt::LeftButton) return;
    setFocus();
    const QPointF pos = event->position();
    pressPos_ = pos;
    dragChanged_ = false;
    if (currentObject()) {
        const int h = handleAt(pos);
        if (h >= 0) {
            drag_ = Drag::Resize;
            handle_ = h;
            before_ = *currentObject();
            return;
        }
    }
    int b = -1, o = -1;
    if (hitObject(pos, &b, &o)) {
        select(b, o);
        drag_ = Drag::Move;
        before_ = *currentObject();
        return;
    }
    const int edge = bandEdgeAt(pos);
    if (edge >= 0) {
        select(edge, -1);
        drag_ = Drag::BandHeight;
        // Band height dragging likewise works from the height at press time.
        bandHeightBefore_ = template_->bands[edge].height;
        return;
    }
    // A click on empty space selects the band underneath, or clears the selection when bandAt
    // returns -1.
    select(bandAt(pos), -1);
}

void ReportDesignCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!template_) return;
    const QPointF pos = event->position();
    if (drag_ == Drag::None) {
        // Hovering shows a diagonal cursor on corner handles 0/4 and 2/6, a vertical one on 1/5
        // and a horizontal one on 3/7; line end handles show a cross.
        const int h = currentObject() ? handleAt(pos) : -1;
        if (h >= 0 && currentObject()->type != ReportObjectType::Line)
            setCursor((h == 0 || h == 4)   ? Qt::SizeFDiagCursor
                      : (h == 2 || h == 6) ? Qt::SizeBDiagCursor
                      : (h == 1 || h == 5) ? Qt::SizeVerCursor
                                           : Qt::SizeHorCursor);
        else if (h >= 0)
            setCursor(Qt::CrossCursor);
        else if (bandEdgeAt(pos) >= 0)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    const double ppm = pxPerMm();
    // Offsets are total millimetres since the press, not since the last move event.
    const double dx = (pos.x() - pressPos_.x()) / ppm;
    const double dy = (pos.y() - pressPos_.y()) / ppm;
    if (drag_ == Drag::BandHeight) {
        // The band height is snapped and never negative; the canvas is resized because its total
        // height changes.
        template_->bands[band_].height = std::max(0.0, snap(bandHeightBefore_ + dy));
        updateGeometry();
        resize(sizeHint());
    } else if (ReportObject* o = currentObject()) {
        if (drag_ == Drag::Move) {
            // Moves keep the object's top-left at or beyond the band origin.
            o->x = std::max(0.0, snap(before_.x + dx));
            o->y = std::max(0.0, snap(before_.y + dy));
        } else if (o->type == ReportObjectType::Line) {
            // Dragging a line's start keeps its end fixed: with before x=2, w=40, if x snaps to 7,
            // w becomes 42 − 7 = 35. The end may then lie left of or above the start.
            if (handle_ == 0) {
                const double ex = before_.x + before_.w, ey = before_.y + before_.h;
                o->x = snap(before_.x + dx);
                o->y = snap(before_.y + dy);
                o->w = ex - o->x;
                o->h = ey - o->y;
            } else {
                // Dragging the end handle snaps the end point and leaves the start where it was.
                o->w = snap(before_.x + before_.w + dx) - before_.x;
                o->h = snap(before_.y + before_.h + dy) - before_.y;
            }
        } else {
            // Each handle moves only its own edges: handles 0, 6, 7 move the left edge, 2, 3, 4
            // the right, 0, 1, 2 the top and 4, 5, 6 the bottom. Each edge stays at least 1 mm
            // from the opposite one, so the object cannot turn inside out.
            double l = before_.x, t = before_.y, r = before_.x + before_.w, b = before_.y + before_.h;
            if (handle_ == 0 || handle_ == 6 || handle_ == 7) l = std::min(snap(l + dx), r - 1);
            if (handle_ == 2 || handle_ == 3 || handle_ == 4) r = std::max(snap(r + dx), l + 1);
            if (handle_ == 0 || handle_ == 1 || handle_ == 2) t = std::min(snap(t + dy), b - 1);
            if (handle_ == 4 || handle_ == 5 || handle_ == 6) b = std::max(snap(b + dy), t + 1);
            o->x = l;
            o->y = t;
            o->w = r - l;
            o->h = b - t;
        }
    }
    // Set on any motion during a drag, even one that snaps back to the old geometry.
    dragChanged_ = true;
    update();
}

void ReportDesignCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // edited fires only when a drag actually saw motion; a plain click causes only
    // selectionChanged.
    const bool changed = drag_ != Drag::None && dragChanged_;
    drag_ = Drag::None;
    handle_ = -1;
    if (changed) Q_EMIT edited();
}

void ReportDesignCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    int b = -1, o = -1;
    if (template_ && hitObject(event->position(), &b, &o)) {
        select(b, o);
        // Double-clicking a text object asks the dialog to open its multi-line text editor.
        if (currentObject()->type == ReportObjectType::Text) Q_EMIT editTextRequested();
    }
}

void ReportDesignCanvas::keyPressEvent(QKeyEvent* event) {
    ReportObject* o = currentObject();
    // With nothing selected, keys go to the base class, so the scroll area can still use them.
    if (!o) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Arrow keys step by one Snap unit; holding Shift resizes instead of moving.
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Delete:
        // Delete removes the object and clears only the object index, leaving its band selected.
        template_->bands[band_].objects.removeAt(object_);
        object_ = -1;
        update();
        Q_EMIT selectionChanged();
        Q_EMIT edited();
        return;
    case Qt::Key_Left:
        dx = -Snap;
        break;
    case Qt::Key_Right:
        dx = Snap;
        break;
    case Qt::Key_Up:
        dy = -Snap;
        break;
    case Qt::Key_Down:
        dy = Snap;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (resize) {
        // Rectangle-like objects stop at 1 mm; for lines both max arguments are equal, so their
        // width and height may go to zero or below.
        o->w = std::max(o->type == ReportObjectType::Line ? o->w + dx : 1.0, o->w + dx);
        o->h = std::max(o->type == ReportObjectType::Line ? o->h + dy : 1.0, o->h + dy);
    } else {
        // Moving keeps the object at or beyond the band origin, as mouse moves do.
        o->x = std::max(0.0, o->x + dx);
        o->y = std::max(0.0, o->y + dy);
    }
    update();
    Q_EMIT edited();
}

// ---------------------------------------------------------------- designer

ReportDesigner::ReportDesigner(const QString& filePath, const ReportTemplate& t, const QStringList& tokens,
                               const QStringList& dataSets, Messages& messages, QWidget* parent)
    : QDialog(parent), path_(filePath), template_(t), tokens_(tokens), dataSets_(dataSets),
      messages_(messages) {
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(filePath).fileName());
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1180, 680); // within a 1366×768 screen less its task bar
    // Data sets named in the template but absent from the supplied list are added, so existing
    // bands keep a valid choice. This must come before buildPanel, which fills the data set combo
    // box from dataSets_.
    for (const QString& ds : template_.dataSets())
        if (!dataSets_.contains(ds)) dataSets_ << ds;

    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actionSave = bar->addAction(QStringLiteral("保存"), this, [this] { save(); });
    actionSave->setShortcut(QKeySequence::Save);
    bar->addSeparator();
    actionAddText =
        bar->addAction(QStringLiteral("文本"), this, [this] { addObject(ReportObjectType::Text); });
    actionAddLine =
        bar->addAction(QStringLiteral("线条"), this, [this] { addObject(ReportObjectType::Line); });
    actionAddBox = bar->addAction(QStringLiteral("方框"), this, [this] { addObject(ReportObjectType::Box); });
    actionAddPicture =
        bar->addAction(QStringLiteral("图片"), this, [this] { addObject(ReportObjectType::Picture); });
    actionInsertToken = bar->addAction(QStringLiteral("插入变量"), this, [this] { chooseToken(); });
    actionDelete = bar->addAction(QStringLiteral("删除"), this, [this] { deleteSelection(); });
    bar->addSeparator();
    actionAddBand = bar->addAction(QStringLiteral("添加栏"), this, [this] { chooseBand(); });
    actionDeleteBand = bar->addAction(QStringLiteral("删除栏"), this, [this] { deleteBand(); });
    actionPageSetup = bar->addAction(QStringLiteral("页面设置"), this, [this] { pageSetup(); });
    bar->addSeparator();
    actionZoomIn =
        bar->addAction(QStringLiteral("放大"), this, [this] { canvas_->setZoom(canvas_->zoom() * 1.25); });
    actionZoomOut =
        bar->addAction(QStringLiteral("缩小"), this, [this] { canvas_->setZoom(canvas_->zoom() / 1.25); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭"), this, &ReportDesigner::reject);

    // The canvas edits template_, the dialog's own copy; the caller's template is untouched, and
    // changes persist only through save.
    canvas_ = new ReportDesignCanvas;
    canvas_->setReportTemplate(&template_);
    scroll_ = new QScrollArea;
    scroll_->setWidget(canvas_);
    // The canvas keeps its own sizeHint size, and the scroll area scrolls it rather than
    // stretching it.
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* panel = new QWidget;
    buildPanel(panel);
    auto* panelScroll = new QScrollArea;
    panelScroll->setWidget(panel);
    panelScroll->setWidgetResizable(true);
    panelScroll->setMinimumWidth(300);

    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(scroll_);
    split->addWidget(panelScroll);
    split->setStretchFactor(0, 1);

    status_ = new QLabel(QDir::toNativeSeparators(path_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(split, 1);
    layout->addWidget(status_);

    // Selection changes only refresh the panel; canvas edits also mark the template modified.
    connect(canvas_, &ReportDesignCanvas::selectionChanged, this, &ReportDesigner::loadPanel);
    connect(canvas_, &ReportDesignCanvas::edited, this, [this] {
        markModified();
        loadPanel();
    });
    connect(canvas_, &ReportDesignCanvas::editTextRequested, this, &ReportDesigner::editText);
    // Fills the panel for the initial empty selection, which disables both property groups.
    loadPanel();
}

void ReportDesigner::buildPanel(QWidget* panel) {
    auto* v = new QVBoxLayout(panel);
    const auto spin = [](double min, double max, int decimals, double step) {
        auto* s = new QDoubleSpinBox;
        s->setRange(min, max);
        s->setDecimals(decimals);
        s->setSingleStep(step);
        // With keyboard tracking off, valueChanged fires when typing is committed, not on every
        // keystroke, so half-typed numbers are not applied.
        s->setKeyboardTracking(false);
        return s;
    };

    objectBox_ = new QGroupBox(QStringLiteral("对象属性"));
    auto* f = new QFormLayout(objectBox_);
    name_ = new QLineEdit;
    x_ = spin(-1000, 2000, 2, 0.5);
    y_ = spin(-1000, 2000, 2, 0.5);
    w_ = spin(-2000, 2000, 2, 0.5);
    h_ = spin(-2000, 2000, 2, 0.5);
    text_ = new QPlainTextEdit;
    text_->setObjectName(QStringLiteral("textEdit"));
    text_->setFixedHeight(70);
    fontSize_ = spin(4, 72, 1, 0.5);
    bold_ = new QCheckBox(QStringLiteral("粗体"));
    italic_ = new QCheckBox(QStringLiteral("斜体"));
    underline_ = new QCheckBox(QStringLiteral("下划线"));
    auto* styles = new QHBoxLayout;
    styles->addWidget(bold_);
    styles->addWidget(italic_);
    styles->addWidget(underline_);
    hAlign_ = new QComboBox;
    hAlign_->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    vAlign_ = new QComboBox;
    vAlign_->addItems({QStringLiteral("顶端"), QStringLiteral("居中"), QStringLiteral("底端")});
    wrap_ = new QCheckBox(QStringLiteral("自动换行"));
    format_ = new QComboBox;
    format_->setEditable(true);
    format_->addItems({QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("0.000"),
                       QStringLiteral("0.00##")});
    auto* frames = new QHBoxLayout;
    // The checkbox order left, top, right, bottom matches the 'L','T','R','B' letters used by
    // loadPanel and applyPanel.
    const char* sides[] = {"左", "上", "右", "下"};
    for (int i = 0; i < 4; ++i) {
        frame_[i] = new QCheckBox(QString::fromUtf8(sides[i]));
        frames->addWidget(frame_[i]);
    }
    lineWidth_ = spin(0.05, 5, 2, 0.05);
    f->addRow(QStringLiteral("名称"), name_);
    f->addRow(QStringLiteral("左(毫米)"), x_);
    f->addRow(QStringLiteral("上(毫米)"), y_);
    f->addRow(QStringLiteral("宽(毫米)"), w_);
    f->addRow(QStringLiteral("高(毫米)"), h_);
    f->addRow(QStringLiteral("文本"), text_);
    f->addRow(QStringLiteral("字号"), fontSize_);
    f->addRow(QString(), styles);
    f->addRow(QStringLiteral("水平"), hAlign_);
    f->addRow(QStringLiteral("垂直"), vAlign_);
    f->addRow(QString(), wrap_);
    f->addRow(QStringLiteral("数字格式"), format_);
    f->addRow(QStringLiteral("边框"), frames);
    f->addRow(QStringLiteral("线宽(毫米)"), lineWidth_);

    bandBox_ = new QGroupBox(QStringLiteral("栏属性"));
    auto* bf = new QFormLayout(bandBox_);
    bandType_ = new QLabel;
    bandHeight_ = spin(0, 1000, 2, 0.5);
    bandDataSet_ = new QComboBox;
    bandDataSet_->addItems(dataSets_);
    bf->addRow(QStringLiteral("类型"), bandType_);
    bf->addRow(QStringLiteral("高度(毫米)"), bandHeight_);
    bf->addRow(QStringLiteral("数据源"), bandDataSet_);

    v->addWidget(bandBox_);
    v->addWidget(objectBox_);
    v->addStretch();

    // Every control routes to applyPanel, which writes the whole panel back. The loading_ flag
    // keeps loadPanel's own setValue calls from looping back into it.
    const auto apply = [this] { applyPanel(); };
    connect(name_, &QLineEdit::editingFinished, this, apply);
    for (QDoubleSpinBox* s : {x_, y_, w_, h_, fontSize_, lineWidth_, bandHeight_})
        connect(s, &QDoubleSpinBox::valueChanged, this, apply);
    connect(text_, &QPlainTextEdit::textChanged, this, apply);
    for (QCheckBox* c : {bold_, italic_, underline_, wrap_, frame_[0], frame_[1], frame_[2], frame_[3]})
        connect(c, &QCheckBox::toggled, this, apply);
    for (QComboBox* c : {hAlign_, vAlign_, bandDataSet_})
        connect(c, &QComboBox::currentIndexChanged, this, apply);
    connect(format_, &QComboBox::currentTextChanged, this, apply);
}

void ReportDesigner::loadPanel() {
    // While loading_ is set, applyPanel ignores the change signals these setters raise.
    loading_ = true;
    const ReportObject* o = canvas_->currentObject();
    const ReportBand* b = canvas_->currentBand();
    objectBox_->setEnabled(o != nullptr);
    bandBox_->setEnabled(b != nullptr);
    if (b) {
        bandType_->setText(bandTypeCaption(b->type) + QStringLiteral("  ") + b->name);
        bandHeight_->setValue(b->height);
        bandDataSet_->setEnabled(bandTypeHasDataSet(b->type));
        // findText gives -1 for an unknown or empty data set, which leaves the combo box blank.
        bandDataSet_->setCurrentIndex(bandDataSet_->findText(b->dataSet));
    }
    if (o) {
        const bool isText = o->type == ReportObjectType::Text;
        name_->setText(o->name);
        x_->setValue(o->x);
        y_->setValue(o->y);
        w_->setValue(o->w);
        h_->setValue(o->h);
        // The text is reset only when it differs, so the editor keeps its cursor while its own
        // edits come back through the edited signal.
        if (text_->toPlainText() != o->text) text_->setPlainText(o->text);
        fontSize_->setValue(o->fontSize);
        bold_->setChecked(o->bold);
        italic_->setChecked(o->italic);
        underline_->setChecked(o->underline);
        // Horizontal alignment maps centre to 1 and right to 2 and treats anything else as left.
        // The centre test comes first because AlignHCenter shares no bits with AlignRight.
        hAlign_->setCurrentIndex((o->hAlign & Qt::AlignHCenter) ? 1 : (o->hAlign & Qt::AlignRight) ? 2 : 0);
        // Vertical alignment maps top to 0 and bottom to 2; anything else, including AlignVCenter,
        // shows as centre.
        vAlign_->setCurrentIndex((o->vAlign & Qt::AlignTop) ? 0 : (o->vAlign & Qt::AlignBottom) ? 2 : 1);
        wrap_->setChecked(o->wordWrap);
        format_->setCurrentText(o->format);
        const char sides[] = {'L', 'T', 'R', 'B'};
        for (int i = 0; i < 4; ++i)
            frame_[i]->setChecked(o->frame.contains(QLatin1Char(sides[i])));
        lineWidth_->setValue(o->lineWidth);
        // Font, alignment, format and frame controls apply only to text objects; line width
        // applies to every type except pictures.
        for (QWidget* w :
             std::initializer_list<QWidget*>{text_, fontSize_, bold_, italic_, underline_, hAlign_, vAlign_,
                                             wrap_, format_, frame_[0], frame_[1], frame_[2], frame_[3]})
            w->setEnabled(isText);
        lineWidth_->setEnabled(o->type != ReportObjectType::Picture);
    } else {
        text_->clear();
        name_->clear();
    }
    loading_ = false;
}

void ReportDesigner::applyPanel() {
    // Skips changes raised by loadPanel filling the controls.
    if (loading_) return;
    ReportBand* b = canvas_->currentBand();
    if (!b) return;
    // The band of the selection is edited as well as the object in it.
    b->height = bandHeight_->value();
    // The data set is taken only for bands that have one and only when the combo box shows a name,
    // so a blank choice keeps the old value.
    if (bandTypeHasDataSet(b->type) && !bandDataSet_->currentText().isEmpty())
        b->dataSet = bandDataSet_->currentText();
    if (ReportObject* o = canvas_->currentObject()) {
        const QString name = name_->text().trimmed();
        const ReportObject* same = template_.findObject(name);
        // A new name is accepted only if it is non-empty and belongs to no other object; otherwise
        // the old name silently stays.
        if (!name.isEmpty() && (!same || same == o)) o->name = name;
        o->x = x_->value();
        o->y = y_->value();
        o->w = w_->value();
        o->h = h_->value();
        if (o->type == ReportObjectType::Text) {
            o->text = text_->toPlainText();
            o->fontSize = fontSize_->value();
            o->bold = bold_->isChecked();
            o->italic = italic_->isChecked();
            o->underline = underline_->isChecked();
            // value() falls back to left or middle alignment when a combo box has no current item.
            o->hAlign = QList<Qt::Alignment>{Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}.value(
                hAlign_->currentIndex(), Qt::AlignLeft);
            o->vAlign = QList<Qt::Alignment>{Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom}.value(
                vAlign_->currentIndex(), Qt::AlignVCenter);
            o->wordWrap = wrap_->isChecked();
            o->format = format_->currentText().trimmed();
            QString frame;
            const char sides[] = {'L', 'T', 'R', 'B'};
            for (int i = 0; i < 4; ++i)
                if (frame_[i]->isChecked()) frame += QLatin1Char(sides[i]);
            o->frame = frame;
        }
        if (o->type != ReportObjectType::Picture) o->lineWidth = lineWidth_->value();
    }
    // The canvas is resized because the band height may have changed.
    canvas_->resize(canvas_->sizeHint());
    markModified();
    canvas_->update();
}

void ReportDesigner::markModified() {
    modified_ = true;
    status_->setText(QDir::toNativeSeparators(path_) + QStringLiteral("  (已修改)"));
}

bool ReportDesigner::save() {
    QString error;
    // On failure the error text from saveFile is shown, and the template stays marked modified.
    if (!template_.saveFile(path_, &error)) {
        messages_.error(Messages::SaveFailed(), error);
        return false;
    }
    modified_ = false;
    status_->setText(QDir::toNativeSeparators(path_) + QStringLiteral("  (已保存)"));
    return true;
}

void ReportDesigner::addObject(ReportObjectType type) {
    // A template with no bands first gets a Title band, so the object has somewhere to go.
    if (template_.bands.isEmpty()) addBand(BandType::Title);
    int band = canvas_->selectedBand();
    // With no band selected, new objects go into the first band.
    if (band < 0) band = 0;
    ReportObject o;
    o.type = type;
    o.x = 2;
    o.y = 1;
    switch (type) {
    case ReportObjectType::Text:
        o.name = template_.uniqueName(QStringLiteral("Memo"));
        o.text = QStringLiteral("文本");
        break;
    case ReportObjectType::Line:
        o.name = template_.uniqueName(QStringLiteral("Line"));
        o.w = 40;
        o.h = 0;
        break;
    case ReportObjectType::Box:
        o.name = template_.uniqueName(QStringLiteral("Shape"));
        o.w = 40;
        o.h = 10;
        break;
    case ReportObjectType::Picture:
        o.name = template_.uniqueName(QStringLiteral("Picture"));
        o.w = 20;
        o.h = 15;
        break;
    }
    template_.bands[band].objects.append(o);
    // The new object is last in its band's list, so it is selected by that index.
    canvas_->select(band, template_.bands[band].objects.size() - 1);
    markModified();
    loadPanel();
    canvas_->update();
}

void ReportDesigner::deleteSelection() {
    const int band = canvas_->selectedBand();
    const int object = canvas_->selectedObject();
    if (band < 0) return;
    // A band selected without an object means the band itself is deleted, after confirmation.
    if (object < 0) {
        deleteBand();
        return;
    }
    template_.bands[band].objects.removeAt(object);
    canvas_->select(band, -1);
    markModified();
    canvas_->update();
}

void ReportDesigner::addBand(BandType type, const QString& dataSet) {
    ReportBand b;
    b.type = type;
    // Bands draw names from the same uniqueName source as objects, with a prefix built from the
    // type key.
    b.name = template_.uniqueName(bandNamePrefix(type));
    b.height = 10;
    // A data band with no data set given takes the first known data set, or an empty string when
    // there is none.
    if (bandTypeHasDataSet(type)) b.dataSet = dataSet.isEmpty() ? dataSets_.value(0) : dataSet;
    // insertBand decides where the band goes and returns its index; the canvas is then reset so
    // its size includes the new band.
    const int at = template_.insertBand(b);
    canvas_->setReportTemplate(&template_);
    canvas_->select(at, -1);
    markModified();
    loadPanel();
}

void ReportDesigner::chooseBand() {
    QStringList captions;
    const BandType types[] = {BandType::Title,     BandType::PageHeader,   BandType::ColumnHeader,
                              BandType::Data,      BandType::ColumnFooter, BandType::Summary,
                              BandType::PageFooter};
    for (BandType t : types)
        captions << bandTypeCaption(t);
    bool ok = false;
    const QString c = QInputDialog::getItem(this, QStringLiteral("添加栏"), QStringLiteral("栏类型："),
                                            captions, 3, false, &ok);
    if (!ok) return;
    // The list is not editable, so the chosen caption is always found in captions.
    const BandType type = types[captions.indexOf(c)];
    QString ds;
    if (bandTypeHasDataSet(type)) {
        ds = QInputDialog::getItem(this, QStringLiteral("添加栏"), QStringLiteral("数据源："), dataSets_, 0,
                                   false, &ok);
        if (!ok) return;
    }
    addBand(type, ds);
}

void ReportDesigner::deleteBand() {
    const int band = canvas_->selectedBand();
    if (band < 0) return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否删除栏“") +
                                                          template_.bands[band].name +
                                                          QStringLiteral("”及其中的对象?")))
        return;
    // Removing the band drops all its objects; setReportTemplate then clears the selection and
    // recomputes the canvas size.
    template_.bands.removeAt(band);
    canvas_->setReportTemplate(&template_);
    markModified();
    loadPanel();
}

void ReportDesigner::insertToken(const QString& token) {
    const QString t = '[' + token + ']';
    ReportObject* o = canvas_->currentObject();
    if (o && o->type == ReportObjectType::Text) {
        // Inserting at the panel editor's cursor fires textChanged, and applyPanel then stores the
        // new text in the object.
        text_->textCursor().insertText(t); // applies through textChanged
        return;
    }
    // Without a selected text object, a new one holding just the token is created. Its width is
    // estimated as 3 + 3.2 mm per character, limited to 15–120 mm; "[Page#]" has 7 characters and
    // gives 25.4 mm.
    addObject(ReportObjectType::Text);
    o = canvas_->currentObject();
    o->text = t;
    o->w = std::clamp(3.0 + 3.2 * t.size(), 15.0, 120.0);
    loadPanel();
    canvas_->update();
}

void ReportDesigner::chooseToken() {
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("插入变量"));
    auto* list = new QListWidget(&dlg);
    QStringList all = tokens_;
    // Page, total page and line counters are offered after the caller's tokens.
    all << QStringLiteral("Page#") << QStringLiteral("TotalPages") << QStringLiteral("Line#");
    for (const QString& t : all)
        list->addItem('[' + t + ']');
    list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("插入"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &dlg, &QDialog::accept);
    auto* v = new QVBoxLayout(&dlg);
    v->addWidget(list);
    v->addWidget(buttons);
    dlg.resize(320, 460);
    if (runModal(dlg) != QDialog::Accepted || list->currentRow() < 0) return;
    insertToken(all[list->currentRow()]);
}

void ReportDesigner::pageSetup() {
    QDialog dlg(this);
    dlg.setWindowTitle(QStringLiteral("页面设置"));
    auto* f = new QFormLayout(&dlg);
    const auto spin = [&](double v, double min, double max) {
        auto* s = new QDoubleSpinBox(&dlg);
        s->setRange(min, max);
        s->setDecimals(1);
        s->setValue(v);
        return s;
    };
    auto* preset = new QComboBox(&dlg);
    struct Size {
        const char* name;
        double w, h;
    };
    const Size sizes[] = {{"自定义", 0, 0},      {"A4 纵向", 210, 297},        {"A4 横向", 297, 210},
                          {"A5 横向", 210, 148}, {"二等分 241×140", 241, 140}, {"三等分 241×93", 241, 93}};
    for (const Size& s : sizes)
        preset->addItem(QString::fromUtf8(s.name));
    auto* w = spin(template_.page.width, 20, 2000);
    auto* h = spin(template_.page.height, 20, 2000);
    auto* ml = spin(template_.page.margins.left(), 0, 100);
    auto* mt = spin(template_.page.margins.top(), 0, 100);
    auto* mr = spin(template_.page.margins.right(), 0, 100);
    auto* mb = spin(template_.page.margins.bottom(), 0, 100);
    // Choosing a preset fills in its width and height; the first entry keeps whatever is already
    // typed.
    connect(preset, &QComboBox::currentIndexChanged, &dlg, [&](int i) {
        if (i <= 0) return;
        w->setValue(sizes[i].w);
        h->setValue(sizes[i].h);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    f->addRow(QStringLiteral("纸张"), preset);
    f->addRow(QStringLiteral("宽度(毫米)"), w);
    f->addRow(QStringLiteral("高度(毫米)"), h);
    f->addRow(QStringLiteral("左边距"), ml);
    f->addRow(QStringLiteral("上边距"), mt);
    f->addRow(QStringLiteral("右边距"), mr);
    f->addRow(QStringLiteral("下边距"), mb);
    f->addRow(buttons);
    // Only an accepted dialog changes the page; the canvas is then reset to the new width and
    // margins.
    if (runModal(dlg) != QDialog::Accepted) return;
    template_.page.width = w->value();
    template_.page.height = h->value();
    template_.page.margins = QMarginsF(ml->value(), mt->value(), mr->value(), mb->value());
    canvas_->setReportTemplate(&template_);
    markModified();
    loadPanel();
}

void ReportDesigner::editText() {
    ReportObject* o = canvas_->currentObject();
    if (!o || o->type != ReportObjectType::Text) return;
    bool ok = false;
    const QString t = QInputDialog::getMultiLineText(this, QStringLiteral("编辑文本"),
                                                     QStringLiteral("文本："), o->text, &ok);
    // A cancelled dialog leaves the text and the modified state unchanged.
    if (!ok) return;
    o->text = t;
    markModified();
    loadPanel();
    canvas_->update();
}

void ReportDesigner::reject() {
    // Runs for the toolbar's close action and for Escape. With unsaved changes and a yes answer, a
    // failed save keeps the dialog open; a no answer closes it and discards the edits.
    if (modified_ &&
        messages_.question(Messages::SystemPrompt(), QStringLiteral("报表模板已修改，是否保存?")) && !save())
        return;
    QDialog::reject();
}
