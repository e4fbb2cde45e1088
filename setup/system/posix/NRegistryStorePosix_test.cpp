#include "setup/system/posix/NRegistryStore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "setup/system/NRegistryKey.h"
#include "setup/system/NRegistryTestSupport.h"

namespace {

using RegistryStoreTest = NRegistryTestSupport::RegistryTest;

std::string RegistryStoreRead(const NString& path) {
    std::string bytes;
    if (std::FILE* f = NFileSystem::OpenCFile(path, "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    return bytes;
}

void RegistryStoreWrite(const NString& path, const std::string& bytes) {
    std::FILE* f = NFileSystem::OpenCFile(path, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

TEST_F(RegistryStoreTest, KeysAreFoldersOfTheStoreAndNamesCannotLeaveIt) {
    NRegistryKey key;
    key.Create(NRegistryKey::LocalMachine(), NString(u"Software\\Orvendel/Ü\\..\\x.y"));
    key.SetText(NString("Name"), NString("value"));
    const NString folder =
        CombinePaths(root, NString("store/HKEY_LOCAL_MACHINE/software/orvendel%2F%C3%9C/%2E%2E/x%2Ey"));
    EXPECT_TRUE(NFile::Exists(CombinePaths(folder, NString("values.bin")))) << NStringTestSupport::Utf8(folder);
    NRegistryKey::DeleteKey(NRegistryKey::LocalMachine(), NString(u"SOFTWARE\\orvendel/Ü\\..\\X.Y"));
    EXPECT_FALSE(NFile::Exists(folder));
}

TEST_F(RegistryStoreTest, ADamagedValuesFileIsRefusedAndNotOverwritten) {
    NRegistryKey key;
    key.Create(NRegistryKey::CurrentUser(), base);
    key.SetText(NString("A"), NString("first"));
    key.SetNumber(NString("B"), 2);
    NString file = CombinePaths(NRegistryStore::GetFolder(), NString("HKEY_CURRENT_USER/software"));
    file = CombinePaths(CombinePaths(file, testKey.ToLowerCase()), NString("values.bin"));
    const std::string good = RegistryStoreRead(file);
    ASSERT_GT(good.size(), 20u);

    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x01;
    const std::string damaged[] = {flipped, good.substr(0, good.size() - 1), good.substr(0, 10), good + "x",
                                   std::string()};
    for (const std::string& bytes : damaged) {
        RegistryStoreWrite(file, bytes);
        for (const char* name : {"A", "B"}) {
            try {
                key.GetValue(NString(name));
                ADD_FAILURE() << "read from a damaged file of " << bytes.size() << " bytes";
            } catch (const NException& e) {
                EXPECT_EQ(NStringTestSupport::Utf8(e.Message()),
                          std::string("Cannot get registry value ") + name + ".");
            }
        }
        EXPECT_THROW(key.SetNumber(NString("C"), 3), NException);
        EXPECT_EQ(RegistryStoreRead(file), bytes);
    }
    RegistryStoreWrite(file, good);
    EXPECT_EQ(NStringTestSupport::Utf8(key.GetValue(NString("A"))), "first");
}

}  // namespace
