// What the command line asks for: the program's options, Qt's options passed
// over, the list to open, and anything else refused.
#include "app/commandline.h"
#include "testrunner.h"

#include <QTest>
#include <vector>

using namespace nubivu;

Q_DECLARE_METATYPE(nubivu::CommandLine::Action)

class TestReadCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reads_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QString>("text");      // what the text starts with
        QTest::addColumn<QString>("startFile"); // for Run
        QTest::addColumn<int>("qtArguments");   // for Run, argv[0] counted
        using A = CommandLine::Action;
        const QString unknown = QStringLiteral("nubivu: unknown option '%1'\n"
                                               "Try 'nubivu --help' for the options.\n");
        QTest::newRow("nothing") << QStringList{} << A::Run << ""
                                 << "" << 1;
        QTest::newRow("a list") << QStringList{"a.NV2"} << A::Run << ""
                                << "a.NV2" << 2;
        QTest::newRow("unknown long option")
            << QStringList{"--bogus"} << A::PrintError << unknown.arg("--bogus") << "" << 0;
        QTest::newRow("unknown short option, after a list")
            << QStringList{"a.NV2", "-x"} << A::PrintError << unknown.arg("-x") << "" << 0;
        QTest::newRow("mistyped Qt option") << QStringList{"-platfrom", "offscreen"}
                                            << A::PrintError << unknown.arg("-platfrom") << "" << 0;
        QTest::newRow("-- ends the options")
            << QStringList{"--", "-odd.NV2", "--help"} << A::Run << ""
            << "-odd.NV2" << 1;
        QTest::newRow("Qt's options and their values")
            << QStringList{"-platform", "offscreen", "--style=fusion", "-reverse",
                           "-display",  ":1",        "b.NV2"}
            << A::Run << ""
            << "b.NV2" << 8;
        QTest::newRow("a lone dash is a name") << QStringList{"-"} << A::Run << ""
                                               << "-" << 2;
        QTest::newRow("help") << QStringList{"--help"} << A::PrintHelp << "Usage: nubivu"
                              << "" << 0;
        QTest::newRow("-h, after a list")
            << QStringList{"a.NV2", "-h"} << A::PrintHelp << "Usage: nubivu"
            << "" << 0;
        QTest::newRow("version") << QStringList{"--version"} << A::PrintHelp << "Nubivu "
                                 << "" << 0;
        QTest::newRow("self-check") << QStringList{"--self-check"} << A::SelfCheck << ""
                                    << "" << 0;
        QTest::newRow("make-lesson keeps its own options")
            << QStringList{"--make-lesson", "x.NV2", "--force", "--bogus"} << A::MakeLesson << ""
            << "" << 0;
    }
    void reads() {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, text);
        QFETCH(QString, startFile);
        QFETCH(int, qtArguments);
        std::vector<QByteArray> bytes{"nubivu"};
        for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
        std::vector<const char*> argv;
        for (const QByteArray& b : bytes) argv.push_back(b.constData());
        const CommandLine line = readCommandLine(int(argv.size()), argv.data());
        QCOMPARE(line.action, action);
        QVERIFY2(text.isEmpty() ? line.text.isEmpty() : line.text.startsWith(text),
                 qPrintable(line.text));
        if (action == CommandLine::Action::PrintError) QCOMPARE(line.text, text);
        if (action == CommandLine::Action::MakeLesson) QCOMPARE(line.makeLessonFrom, 2);
        if (action != CommandLine::Action::Run) return;
        QCOMPARE(line.startFile, startFile);
        QCOMPARE(line.qtArgumentCount, qtArguments);
    }

    // The help names every option the program takes.
    void helpListsEveryOption() {
        const char* argv[] = {"nubivu", "--help"};
        const QString help = readCommandLine(2, argv).text;
        for (const char* option : {"--help", "-h,", "--version", "--self-check", "--make-lesson",
                                   "--lead", "--force", "  --  "})
            QVERIFY2(help.contains(QLatin1String(option)), option);
    }
};

NUBIVU_TEST(TestReadCommandLine)
#include "tst_readcommandline.moc"
