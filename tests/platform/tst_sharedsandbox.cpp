// SPDX-License-Identifier: GPL-3.0-or-later
// The sandbox of the database reader and the text extractor, probed by a
// child that enters it: the descriptors it holds can still be read and
// stat'ed, and nothing else on the system can be reached, not even a
// file's attributes by its name.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestSharedSandbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void probe_data();
    void probe();

private:
    QTemporaryDir m_dir;
};

namespace {

const QString Denied = u"refusé : "_s + QString::fromLocal8Bit(std::strerror(EPERM));

QString runProbe(const QString &request)
{
    QProcess child;
    child.start(QStringLiteral(KELVANE_SANDBOX_PROBE), {request});
    child.closeWriteChannel();
    if (!child.waitForFinished(30000))
        return u"pas de fin"_s;
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

} // namespace

void TestSharedSandbox::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(u"existant.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write("contenu") == 7);
    // Any process of this user may trace this one: what keeps the probe
    // from it is the sandbox alone.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
}

void TestSharedSandbox::probe_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("answer");

    const QString existing = m_dir.filePath(u"existant.txt"_s);
    const QString parent = QString::number(getpid());
    QTest::newRow("stat of its input") << u"fstat:0"_s << u"permis"_s;
    QTest::newRow("stat of a name, as fstat would") << u"statat:"_s + existing << Denied;
    QTest::newRow("stat of /etc/passwd, as fstat would") << u"statat:/etc/passwd"_s << Denied;
    QTest::newRow("stat of a name") << u"stat:"_s + existing << Denied;
    QTest::newRow("read a file") << u"open:"_s + existing << Denied;
    QTest::newRow("create a file") << u"create:"_s + m_dir.filePath(u"nouveau.txt"_s) << Denied;
    QTest::newRow("remove a file") << u"unlink:"_s + existing << Denied;
    QTest::newRow("run a program") << u"exec:/bin/true"_s << Denied;
    QTest::newRow("start a process") << u"fork:"_s << Denied;
    QTest::newRow("trace its parent") << u"ptrace:"_s + parent << Denied;
    QTest::newRow("signal its parent") << u"kill:"_s + parent << Denied;
}

void TestSharedSandbox::probe()
{
    QFETCH(QString, request);
    QFETCH(QString, answer);
    QCOMPARE(runProbe(request), answer);
    QVERIFY(QFile::exists(m_dir.filePath(u"existant.txt"_s)));
    QVERIFY(!QFile::exists(m_dir.filePath(u"nouveau.txt"_s)));
}

QTEST_GUILESS_MAIN(TestSharedSandbox)
#include "tst_sharedsandbox.moc"
