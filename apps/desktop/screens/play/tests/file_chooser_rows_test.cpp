// The file chooser's rows: one model for every folder, its roles the record's fields, and a move
// to another folder changing the rows in place (no reset), so the list keeps its delegates.
#include "screens/play/file_chooser_rows.hpp"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

namespace nortavine::desktop {
namespace {

void chooser_models_app() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "desktop_models_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

TEST(FileChooserRows, RolesAndFolderChangesInPlace) {
    chooser_models_app();
    FileChooserRowModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    const int name = model.roleNames().key("name", -1);
    const int folder = model.roleNames().key("folder", -1);
    ASSERT_GE(name, 0);
    ASSERT_GE(folder, 0);

    // A folder, then the folder inside it, then a folder with nothing in it.
    const struct {
        std::vector<ChooserEntry> rows;
        int inserted;
        int removed;
        int changed;
    } steps[] = {
        {{{"Films", true}, {"Shows", true}, {"Holiday.mkv", false}}, 1, 0, 0},
        {{{"Dune (2021)", true}, {"Dune (2021).mkv", false}, {"Extras.mp4", false}, {"Trailer.webm", false}}, 2, 0, 3},
        {{}, 2, 1, 3},
    };
    for (const auto& step : steps) {
        model.set_rows(step.rows);
        ASSERT_EQ(model.rowCount(), static_cast<int>(step.rows.size()));
        for (int row = 0; row < model.rowCount(); ++row) {
            const ChooserEntry& entry = step.rows[static_cast<std::size_t>(row)];
            EXPECT_EQ(model.data(model.index(row), name).toString().toStdString(), entry.name);
            EXPECT_EQ(model.data(model.index(row), folder).toBool(), entry.folder);
        }
        EXPECT_EQ(inserted.count(), step.inserted);
        EXPECT_EQ(removed.count(), step.removed);
        EXPECT_EQ(changed.count(), step.changed);
    }
    EXPECT_EQ(reset.count(), 0);

    // A name that is not UTF-8 shows with its bad bytes replaced.
    model.set_rows({{"caf\xE9.mkv", false}});
    EXPECT_EQ(model.data(model.index(0), name).toString(), QString::fromUtf8("caf\xEF\xBF\xBD.mkv"));
}

} // namespace
} // namespace nortavine::desktop
