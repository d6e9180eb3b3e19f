// Saves questions into a notebook one after another, as the question editor saves them, until it
// is killed. Each question's Description is the SHA-1 of its picture, so that a half-written row
// shows.
#include "core/Connection.h"
#include "core/Consts.h"
#include "core/DataAccess.h"
#include "core/Query.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QRandomGenerator>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString folder = app.arguments().value(1);
    const QString tag = app.arguments().value(2);
    Connection con(QStringLiteral("saver"));
    con.connect(folder + Consts::DatabaseFile, Consts::databaseKey());
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    for (int i = 0; i < 100000; ++i) {
        QByteArray picture(int(random.bounded(5000, 60000)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(picture.data()), picture.size() / 4);
        const QString id = QStringLiteral("%1-%2").arg(tag).arg(i);
        auto q = OpenQuery(QStringLiteral("select * from TiMu where TiMuID = ?"), {id}, &con);
        q->append();
        q->setField(QStringLiteral("TiMuID"), id);
        q->setField(QStringLiteral("JieGouID"), QString::fromLatin1(app.arguments().value(3).toLatin1()));
        q->setField(QStringLiteral("PosID"), id);
        q->setField(QStringLiteral("Description"),
                    QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Sha1).toHex()));
        q->setField(QStringLiteral("NeiRong_TiMu"), QString(picture.size() / 100, u'题'));
        q->setField(QStringLiteral("Pic_TiMu"), picture);
        q->post();
    }
    return 0;
}
