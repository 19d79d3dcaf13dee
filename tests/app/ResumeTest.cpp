#include "DataFolderFiles.h"
#include "WindowFixture.h"
#include "common/Config.h"
#include "data/DataFolder.h"
#include "fakes/FakePlacesServices.h"
#include "fakes/SampleWorlds.h"
#include "platform/OsVersion.h"
#include "support/ActivityTexts.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace ferrovane;
using namespace ferrovane::fakes;
using namespace ferrovane::test;

namespace {

// Points the update check at another folder for as long as it lives.
class UpdateFolder final {
public:
    explicit UpdateFolder(const QString& url)
        : m_name(config::envName(config::Setting::UpdateUrl))
        , m_old(qgetenv(m_name)) {
        qputenv(m_name, url.toUtf8());
    }
    ~UpdateFolder() { qputenv(m_name, m_old); }
    UpdateFolder(const UpdateFolder&) = delete;
    UpdateFolder& operator=(const UpdateFolder&) = delete;

private:
    const char* m_name;
    QByteArray m_old;
};

} // namespace

class ResumeTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QDir(dataFolder()).removeRecursively(); }

    // A resumed run whose tasks had all failed ended on an empty panel: the silent update
    // check that follows it wrote "Getting web resource..." and then emptied the panel.
    void aResumedRunKeepsItsEndTextAfterTheUpdateCheck_data() {
        QTest::addColumn<bool>("keysWork");
        QTest::addColumn<bool>("updateServerAnswers");
        QTest::newRow("every task fails, update server closed") << false << false;
        QTest::newRow("every task fails, nothing newer offered") << false << true;
        QTest::newRow("every task lists its places, update server closed") << true << false;
    }
    void aResumedRunKeepsItsEndTextAfterTheUpdateCheck() {
        QFETCH(bool, keysWork);
        QFETCH(bool, updateServerAnswers);
        PlacesWorld world;
        FakePlacesServices services(world);
        QVERIFY(services.start());
        services.applyEnvironment();
        FillDemoWorld(world, services);
        if (!keysWork) // the geocoder and the places service refuse the keys: an HTTP error
            services.keys().route(FakePlacesServices::KeyServicePath,
                                  FakeResponse::ok("wrong,keys", "text/plain"));
        FakeHttpServer updates;
        updates.route("/updates/mainappupdate.inf",
                      FakeResponse::ok("[Update]\r\nName=Ferrovane\r\nVersion=4.21\r\n"));
        QVERIFY(updates.start());
        UpdateFolder folder(updateServerAnswers ? updates.url("/updates/")
                                                : QString("http://127.0.0.1:9/updates/"));
        writeData("temptasks.dat", "Bakery^Chicago, IL^^^\r\nFlorist^Springfield, IL^^^\r\n");

        WindowFixture f({"c"});
        f.session.settings().RandomDelay = "0";
        QSignalSpy texts(&f.session.view(), &RunView::statusTextChanged);
        f.window.show();
        // The whole start-up step runs inside one timer event: once the check has begun, the
        // step has ended.
        QTRY_VERIFY_WITH_TIMEOUT(activityTexts(texts).contains("Getting web resource..."), 20000);
        QCOMPARE(f.session.tasks().count(), 0);
        QCOMPARE(updates.countFor("/updates/mainappupdate.inf"), updateServerAnswers ? 1 : 0);
        const QStringList activity = activityTexts(texts);
        const QString endText = activity.at(activity.lastIndexOf("Getting web resource...") - 1);
        if (keysWork) {
            QCOMPARE(endText, QString("Process completed sucessfully!"));
            QVERIFY(f.session.results().count() > 0);
        } else {
            QVERIFY2(endText.startsWith("Process completed: 2 of 2 tasks failed (geocoder: "),
                     qPrintable(endText));
        }
        QCOMPARE(f.session.view().statusText(RunView::ActivityPanel), endText);
        QTRY_COMPARE(f.panelText(RunView::ActivityPanel), endText);
        QVERIFY(f.boxes.shown().isEmpty());
    }

    // A Stop in the second before the resume loads showed "Data saved!", and the saved run
    // loaded and ran a moment later all the same.
    void aStopInTheFirstSecondOfAResumeStartsNoRun() {
        const QByteArray savedTasks =
            "Dentist^Boston^^^\r\nFlorist^Boston^^^\r\nPlumber^Boston^^^\r\n";
        const QByteArray savedItems = "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1\r\n";
        writeData("temptasks.dat", savedTasks);
        writeData("tempitems.dat", savedItems);
        LambdaRunner runner;
        QStringList ran;
        runner.onTask = [&](const SearchTask& task) { ran.append(task.category); };
        {
            WindowFixture f({"c"}, &runner);
            QSignalSpy texts(&f.session.view(), &RunView::statusTextChanged);
            f.window.show();
            int tasksWhenStopped = -1;
            QTimer::singleShot(300, &f.window, [&] {
                tasksWhenStopped = f.session.tasks().count();
                f.stopButton()->click();
            });
            QTRY_VERIFY(activityTexts(texts).contains("Load completed!"));
            QCOMPARE(tasksWhenStopped, 0);
            QVERIFY(f.startButton()->isEnabled());
            QTest::qWait(1200); // past the second the resume used to wait
            QVERIFY(ran.isEmpty());
            QCOMPARE(f.session.tasks().count(), 3);
            QCOMPARE(f.session.results().count(), 1);
            QCOMPARE(f.session.view().statusText(RunView::ActivityPanel),
                     QString("Load completed!"));
            QVERIFY(!activityTexts(texts).contains("Searching..."));
            // The Stop's autosave came before the loads and wrote nothing over the saved run.
            QCOMPARE(readData("temptasks.dat"), savedTasks);
            QCOMPARE(readData("tempitems.dat"), savedItems);

            // Closed now, the saved run is written back whole.
            f.boxes.answer({true}); // the close question: results are listed
            QVERIFY(f.window.close());
            QCOMPARE(readData("temptasks.dat"), savedTasks);
            QCOMPARE(readData("tempitems.dat"), savedItems);
        }

        // The next start goes on with it: resumed, and again stopped early, then Start.
        WindowFixture g({"c"}, &runner);
        g.window.show();
        QTimer::singleShot(300, &g.window, [&] { g.stopButton()->click(); });
        QTRY_COMPARE(g.session.tasks().count(), 3);
        QTRY_VERIFY(g.startButton()->isEnabled());
        QVERIFY(ran.isEmpty());
        g.boxes.answer({true}); // the pending tasks: continue
        g.window.topBar().start();
        QCOMPARE(ran, (QStringList{"Dentist", "Florist", "Plumber"}));
        QCOMPARE(g.session.tasks().count(), 0);
        QCOMPARE(g.boxes.texts(), QStringList{AppSession::pendingTasksQuestion()});
    }

    // A task file loaded in the second before the resume loads made the autosave keep the
    // saved run aside and write the loaded tasks in its place; the resume then loaded those
    // tasks a second time.
    void aTaskFileLoadedBeforeTheResumeLoadsJoinsTheSavedRun() {
        const QByteArray savedTasks = "Dentist^Boston^^^\r\nFlorist^Boston^^^\r\n";
        const QByteArray savedItems = "Bakery^^^Crumb^^^^^^^^^^^^^http://127.0.0.1/d/1\r\n";
        writeData("temptasks.dat", savedTasks);
        writeData("tempitems.dat", savedItems);
        writeData("mine.tsk", "Plumber^Paris^^^\r\n");
        LambdaRunner runner;
        QStringList ran;
        runner.onTask = [&](const SearchTask& task) { ran.append(task.category); };
        WindowFixture f({"c"}, &runner);
        QSignalSpy texts(&f.session.view(), &RunView::statusTextChanged);
        f.dialogs.openAnswer = dataFolder() + "/mine.tsk";
        f.window.show();
        QTimer::singleShot(300, &f.window, [&] {
            f.window.taskPanel().loadTasks();
            f.stopButton()->click();
        });
        QTRY_VERIFY(activityTexts(texts).contains("Load completed!"));
        QVERIFY(ran.isEmpty());
        QStringList categories;
        for (int row = 0; row < f.session.tasks().count(); ++row)
            categories << f.session.tasks().task(row).category;
        QCOMPARE(categories, (QStringList{"Plumber", "Dentist", "Florist"}));
        QCOMPARE(f.session.results().count(), 1);
        QVERIFY(f.boxes.shown().isEmpty()); // nothing kept aside
        QCOMPARE(readData("temptasks.dat"), savedTasks);

        f.boxes.answer({true}); // the close question: results are listed
        QVERIFY(f.window.close());
        QCOMPARE(readData("temptasks.dat"),
                 QByteArray("Plumber^Paris^^^\r\nDentist^Boston^^^\r\nFlorist^Boston^^^\r\n"));
        QCOMPARE(readData("tempitems.dat"), savedItems);
        QCOMPARE(QDir(dataFolder()).entryList({"temptasks.*.tsk", "tempitems.*.csv"}),
                 QStringList());
    }
};

FERROVANE_TEST(ResumeTest)
#include "ResumeTest.moc"
