#pragma once

#include <QColor>
#include <QImage>

// Pen marks on a printed exam page (ExamPage), made by the tests: a teacher's ticks, crosses, circles,
// underline and score, and a pupil's handwritten answers, strike-through and working, over and
// between the printed lines. Strokes are antialiased; the pupil's ballpoint is partly see-through.
namespace InkFixture {
QImage inked(const QImage& page, QColor teacher = QColor(220, 30, 35), QColor pupil = QColor(30, 60, 200));
// The lines of ExamPage::lines() that a mark crosses.
QList<int> crossedLines();
} // namespace InkFixture
