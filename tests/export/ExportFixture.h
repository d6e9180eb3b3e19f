#pragma once

#include "DocumentComparison.h" // also readable QStrings in test messages
#include "common/TestSupport.h"
#include "core/ExportTypes.h"
#include "ui/TdmMain.h"

#include <QImage>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

class QTextDocument;

// One stored question as a test writes it.
struct StoredQuestion {
    QString id;
    QString dir = QStringLiteral("D1a");
    int level = 1;
    QString tiXing, yuanYin, keys;
    QString txtTiMu, txtDaAn, txtAnnex;
    QImage picTiMu, picDaAn, picAnnex;
};

// Files the program hands to the desktop's default application, caught instead of opened.
class OpenedFiles : public QObject {
    Q_OBJECT
public:
    OpenedFiles();
    ~OpenedFiles() override;
    QStringList files;
    Q_INVOKABLE void open(const QUrl& url);
};

// A home folder of the test's own (documents written by exports land there), for its lifetime.
class PrivateHome {
public:
    PrivateHome();
    ~PrivateHome();
    QString documents() const { return m_dir.filePath(QStringLiteral("Documents")); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home, m_config;
};

// A fresh notebook with directories 第一章 (D1) > 1.1 函数 (D1a) and helpers for questions with
// texts and pictures.
class ExportFixture : public ::testing::Test {
protected:
    ExportFixture();
    ~ExportFixture() override;

    // Stores the question; returns its row id.
    static qint64 add(const StoredQuestion& q);
    // A picture with a label, in a colour of its own.
    static QImage picture(int width, int height, const QString& label, QColor colour = QColor(230, 240, 255));
    // Whether a default application for Word documents counts as registered.
    static void setWordRegistered(bool registered);
    // Three questions A, B, C with every block filled in, and their row ids.
    QStringList addABC();
    qint64 rowA = 0, rowB = 0, rowC = 0;

    PrivateHome home;
    TestProgramFolder folder;
    TdmMain dm{folder.path()};
    OpenedFiles opened;
};

// The document's plain text, paragraphs joined with "\n", pictures as "[图]".
QString PlainWithPictures(const QTextDocument& document);
