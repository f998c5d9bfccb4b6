#include "app/window/icons.h"

#include <algorithm>

#include <QIconEngine>
#include <QPainter>
#include <QPen>
#include <QPixmap>

namespace {

// Paints the plus for each size asked for. QIcon asks for the size in device pixels (24 x 24
// at 200 % is 48 x 48), so no pixmap is ever scaled up. Painted rather than read from an SVG
// drawing: two strokes need no SVG module, which the Windows build does without.
class PlusIconEngine : public QIconEngine {
 public:
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode /*mode*/,
             QIcon::State /*state*/) override {
    // On a 48-unit square: strokes from 10 to 38 through the middle, 5 units wide, round ends.
    const qreal unit = std::min(rect.width(), rect.height()) / 48.0;
    const QPointF centre = QRectF(rect).center();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(Qt::white, 5 * unit, Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(centre + QPointF(0, -14 * unit), centre + QPointF(0, 14 * unit));
    painter->drawLine(centre + QPointF(-14 * unit, 0), centre + QPointF(14 * unit, 0));
    painter->restore();
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, pixmap.rect(), mode, state);
    return pixmap;
  }

  QIconEngine* clone() const override { return new PlusIconEngine; }
};

}  // namespace

QIcon programIcon() { return QIcon(QStringLiteral(":/icons/korvex.ico")); }

QIcon plusIcon() { return QIcon(new PlusIconEngine); }
