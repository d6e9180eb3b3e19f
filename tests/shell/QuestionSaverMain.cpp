// Saves questions into a notebook one after another, as the question editor saves them, until it
// is killed. Each question's Description is the SHA-1 of its picture, so that a half-written row
// shows.
#include "core/Notebook.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().value(1);
    const QString tag = app.arguments().value(2);
    Notebook notebook(QStringLiteral("saver"));
    if (!notebook.open(folder).ok())
        return 1;
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    for (int i = 0; i < 100000; ++i) {
        QByteArray picture(int(random.bounded(5000, 60000)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        TTiMu question;
        question.TiMuID = QStringLiteral("%1-%2").arg(tag).arg(i);
        question.MuLuID = QString::fromLatin1(app.arguments().value(3).toLatin1());
        question.Description =
            QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha1).toHex());
        question.Txt_TiMu = QString(picture.size() / 100, u'题');
        question.pic_TiMu = StoredPicture(picture);
        notebook.save(question).value();
    }
    return 0;
}
