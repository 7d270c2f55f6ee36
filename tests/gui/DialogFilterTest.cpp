// File-dialog filters written in the "Text|pattern|..." form, as Qt's dialogs want them.
#include "app/DialogFilter.h"

#include <gtest/gtest.h>

namespace {

// Each "label|patterns" pair becomes "label (patterns)", joined by ";;"; patterns split on ';'
// become space-separated, each followed by an upper-cased extension unless already upper, and
// "*.*" becomes "*".
TEST(DialogFilter, TranslatesPairsToQtForm) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"CSV files (*.csv)|*.csv|All files (*.*)|*.*", "CSV files (*.csv *.CSV);;All files (*)"},
        {"Pictures|*.jpg;*.png", "Pictures (*.jpg *.JPG *.png *.PNG)"},
        {"Text (*.a)|*.a", "Text (*.a *.A)"},
        {"Data (*.Csv)|*.Csv", "Data (*.Csv *.CSV)"},
        {"|*.txt", "*.txt *.TXT (*.txt *.TXT)"},
        {"Everything", "Everything (*)"},
        {"", ""},
    };
    // The case's input is printed on failure.
    for (const auto& c : cases)
        EXPECT_EQ(brevant::qtFileDialogFilter(QString::fromLatin1(c.in)).toStdString(), std::string(c.out)) << c.in;
}

} // namespace
