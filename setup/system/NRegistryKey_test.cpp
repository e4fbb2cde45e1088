#include "setup/system/NRegistryKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "setup/system/NRegistryPlatform.h"
#include "setup/system/NRegistryTestSupport.h"

namespace {

using NRegistryTestSupport::RegistryTest;

std::string RegistryKeyShow(const NString& s) { return NStringTestSupport::Utf8(s); }

// The message of the failure a call throws; "no failure" when it throws none.
template <class F>
std::string RegistryKeyFailure(F&& call) {
    try {
        call();
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), NException::General);
        EXPECT_TRUE(e.Context().IsEmpty());
        return RegistryKeyShow(e.Message());
    }
    return "no failure";
}

TEST_F(RegistryTest, ValuesReadBackAsText) {
    NRegistryKey key;
    key.Create(NRegistryKey::CurrentUser(), base + NString("\\Uninstall\\Quindrel"));
    key.SetText(NString("UninstallString"), NString(u"C:\\Program Files\\Orvendel\\setup.exe ü"));
    key.SetNumber(NString("NoModify"), 1);
    key.SetNumber(NString("AllBits"), 0xffffffffu);
    key.SetText(NString("Empty"), NString());

    // Values the program never writes itself, as other programs leave them.
    const auto put = [&](const char* name, uint32_t type, std::vector<uint8_t> bytes) {
        ASSERT_TRUE(NRegistryPlatform::SetValue(key.GetHandle(), NString(name), type, bytes.data(),
                                                static_cast<uint32_t>(bytes.size())));
    };
    put("Binary", NRegistryKey::TypeBinary, {'a', 0, 'b', 0, 0, 0});
    put("Big", NRegistryKey::TypeNumber64, {0x00, 0x10, 0xa5, 0xd4, 0xe8, 0x00, 0x00, 0x00});
    put("Negative64", NRegistryKey::TypeNumber64, {0xfe, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff});
    put("Expandable", NRegistryKey::TypeExpandableText, {'%', 0, 'T', 0, '%', 0, 0, 0});
    put("Multi", NRegistryKey::TypeMultiText, {'o', 0, 'n', 0, 'e', 0, 0, 0, 't', 0, 'w', 0, 'o', 0, 0, 0, 0, 0});
    put("Unterminated", NRegistryKey::TypeText, {'a', 0, 'b', 0});

    const std::pair<const char*, const char*> expected[] = {
        {"UninstallString", "C:\\Program Files\\Orvendel\\setup.exe ü"},
        {"uninstallSTRING", "C:\\Program Files\\Orvendel\\setup.exe ü"},  // names ignore case
        {"NoModify", "1"},
        {"AllBits", "-1"},
        {"Empty", ""},
        {"Binary", ""},
        {"Big", "1000000000000"},
        {"Negative64", "-2"},
        {"Expandable", "%T%"},
        {"Multi", "one"},
        {"Unterminated", "ab"},
    };
    for (const auto& [name, text] : expected) EXPECT_EQ(RegistryKeyShow(key.GetValue(NString(name))), text) << name;

    key.SetNumber(NString("NoModify"), 7);  // overwritten in place, also by another type
    key.SetText(NString("AllBits"), NString("text now"));
    EXPECT_EQ(RegistryKeyShow(key.GetValue(NString("NoModify"))), "7");
    EXPECT_EQ(RegistryKeyShow(key.GetValue(NString("AllBits"))), "text now");

    // A second wrapper on the same key sees what the first wrote.
    NRegistryKey again;
    again.Open(NRegistryKey::CurrentUser(), base + NString("\\uninstall\\QUINDREL"));
    EXPECT_EQ(RegistryKeyShow(again.GetValue(NString("NoModify"))), "7");

    key.Close();
    again.Close();
    NRegistryKey::DeleteKey(NRegistryKey::CurrentUser(), base + NString("\\Uninstall\\Quindrel"));
    NRegistryKey::DeleteKey(NRegistryKey::CurrentUser(), base + NString("\\Uninstall"));
    NRegistryKey::DeleteKey(NRegistryKey::CurrentUser(), base);
}

TEST_F(RegistryTest, CreateOpensAnExistingKeyAndKeepsItsValues) {
    NRegistryKey parent;
    parent.Create(NRegistryKey::CurrentUser(), base);
    {
        NRegistryKey child;
        child.Create(parent.GetHandle(), NString("Entry"));
        child.SetText(NString("DisplayName"), NString("Quindrel"));
    }
    NRegistryKey child;
    child.Create(parent.GetHandle(), NString("Entry"));
    EXPECT_EQ(RegistryKeyShow(child.GetValue(NString("DisplayName"))), "Quindrel");
    child.SetNumber(NString("NoRepair"), 1);
    EXPECT_EQ(RegistryKeyShow(child.GetValue(NString("DisplayName"))), "Quindrel");

    // A sub-key below an open key, reached by its path from the root as well.
    child.Open(NRegistryKey::CurrentUser(), base + NString("\\Entry"));
    EXPECT_EQ(RegistryKeyShow(child.GetValue(NString("NoRepair"))), "1");
    child.Close();
    EXPECT_EQ(child.GetHandle(), nullptr);
    NRegistryKey::DeleteKey(parent.GetHandle(), NString("Entry"));
    parent.Close();
    NRegistryKey::DeleteKey(NRegistryKey::CurrentUser(), base);
}

TEST_F(RegistryTest, RefusalsNameTheKeyOrValueAndKeepTheHeldKey) {
    NRegistryKey key;
    key.Create(NRegistryKey::CurrentUser(), base);
    key.SetText(NString("Kept"), NString("yes"));
    const NRegistryKey::Handle held = key.GetHandle();

    const NString missing = base + NString("\\Missing\\Deeper");
    EXPECT_EQ(RegistryKeyFailure([&] { key.Open(NRegistryKey::CurrentUser(), missing); }),
              "Cannot open registry key " + RegistryKeyShow(missing) + ".");
    EXPECT_EQ(key.GetHandle(), held);
    EXPECT_EQ(RegistryKeyShow(key.GetValue(NString("Kept"))), "yes");

    EXPECT_EQ(RegistryKeyFailure([&] { key.GetValue(NString("Absent")); }), "Cannot get registry value Absent.");
    EXPECT_EQ(RegistryKeyFailure([&] { NRegistryKey::DeleteKey(key.GetHandle(), NString("Gone")); }),
              "Cannot delete registry key Gone.");
    EXPECT_EQ(RegistryKeyFailure([&] { key.Create(key.GetHandle(), NString("\\Leading")); }),
              "Cannot create registry key \\Leading.");
    EXPECT_EQ(key.GetHandle(), held);

    // A key with a sub-key of its own is not deleted.
    NRegistryKey child;
    child.Create(key.GetHandle(), NString("Child"));
    child.Close();
    EXPECT_EQ(RegistryKeyFailure([&] { NRegistryKey::DeleteKey(NRegistryKey::CurrentUser(), base); }),
              "Cannot delete registry key " + RegistryKeyShow(base) + ".");
    NRegistryKey::DeleteKey(key.GetHandle(), NString("Child"));
    EXPECT_EQ(RegistryKeyFailure([&] { NRegistryKey::DeleteKey(key.GetHandle(), NString("Child")); }),
              "Cannot delete registry key Child.");

    NRegistryKey empty;
    EXPECT_EQ(RegistryKeyFailure([&] { empty.SetNumber(NString("N"), 1); }), "Cannot set registry value N.");
    EXPECT_EQ(RegistryKeyFailure([&] { empty.SetText(NString("T"), NString("x")); }), "Cannot set registry value T.");
    EXPECT_EQ(RegistryKeyFailure([&] { empty.GetValue(NString("T")); }), "Cannot get registry value T.");

    key.Close();
    NRegistryKey::DeleteKey(NRegistryKey::CurrentUser(), base);
    EXPECT_EQ(RegistryKeyFailure([&] { key.Open(NRegistryKey::CurrentUser(), base); }),
              "Cannot open registry key " + RegistryKeyShow(base) + ".");
}

}  // namespace
