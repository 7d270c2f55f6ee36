// The one picker behind the browse buttons of the eight path fields: where the dialog
// opens, what it is asked for, and what the field holds afterwards.
#include "core/PathPicker.h"
#include "support/Fakes.h"

#include <gtest/gtest.h>

namespace brevant::test {
namespace {

TEST(PathPicker, OpensInTheFolderOfTheCurrentTextAndKeepsItWhenCancelled) {
    const char* const csv = "CSV files (*.csv)|*.csv|All files (*.*)|*.*";
    const char* const logo = "JPG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|All files (*.*)|*.*";
    const char* const splash = "JPG files (*.jpg)|*.jpg|All files (*.*)|*.*";
    const struct {
        PathKind kind;
        const char* current;
        const char* chosen; // empty: the user cancels
        const char* filter;
        const char* call;
        const char* result;
    } cases[] = {
        {PathKind::File, "/data/in/models.csv", "/data/other/new.csv", csv, "openFileName: /data/in | ", "/data/other/new.csv"},
        {PathKind::File, "/data/in/models.csv", "", csv, "openFileName: /data/in | ", "/data/in/models.csv"},
        {PathKind::File, "models.csv", "/x/y.csv", csv, "openFileName:  | ", "/x/y.csv"},
        {PathKind::File, "", "", csv, "openFileName:  | ", ""},
        // Typed the Windows way.
        {PathKind::File, "C:\\Tavolux 3\\IO\\models-export.csv", "", csv, "openFileName: C:\\Tavolux 3\\IO | ",
         "C:\\Tavolux 3\\IO\\models-export.csv"},
        {PathKind::File, "/home/ann/pics/logo.png", "/home/ann/new.jpg", logo, "openFileName: /home/ann/pics | ", "/home/ann/new.jpg"},
        {PathKind::File, "/logo.png", "", logo, "openFileName: / | ", "/logo.png"},
        {PathKind::File, "logo.png", "", splash, "openFileName:  | ", "logo.png"},
        {PathKind::File, "", "/tmp/s.jpg", splash, "openFileName:  | ", "/tmp/s.jpg"},
        // A folder comes back with a closing separator, as the fields hold them.
        {PathKind::Folder, "/photos/old/", "/photos/new", nullptr, "folder: /photos/old", "/photos/new/"},
        {PathKind::Folder, "/photos/old/", "", nullptr, "folder: /photos/old", "/photos/old/"},
        {PathKind::Folder, "", "/photos/", nullptr, "folder: ", "/photos/"},
    };
    for (const auto& c : cases) {
        ScriptedPlatformUi ui;
        if (*c.chosen) ui.fileNames.push_back(QString::fromUtf8(c.chosen));
        const QString filter = c.filter ? QString::fromUtf8(c.filter) : QString();
        EXPECT_EQ(pickPath(ui, c.kind, QString::fromUtf8(c.current), filter), QString::fromUtf8(c.result)) << c.current;
        EXPECT_EQ(ui.calls, QStringList{QString::fromUtf8(c.call) + filter}) << c.current;
    }
}

} // namespace
} // namespace brevant::test
