#include "session_support.h"

#include <QTimer>

#include "registration/registration_key.h"
#include "registry/registry.h"
#include "ui/dialogs/about.h"
#include "ui/globals.h"

namespace uitest {

std::optional<std::string> StoredBinary(const char* name) {
    platform::Registry registry;
    if (!registry.OpenKey(registration::kRegistrationKey, false) || !registry.ValueExists(name)) return std::nullopt;
    std::string bytes(4096, '\0');
    bytes.resize(registry.ReadBinaryData(name, bytes.data(), bytes.size()));
    return bytes;
}

void StoreBinary(const char* name, const std::string& bytes) {
    platform::Registry registry;
    registry.OpenKey(registration::kRegistrationKey, true);
    registry.WriteBinaryData(name, bytes.data(), bytes.size());
}

void StoreString(const char* name, const std::string& utf8) {
    platform::Registry registry;
    registry.OpenKey(registration::kRegistrationKey, true);
    registry.WriteString(name, utf8);
}

registration::RegistrationBlock StoredRegistration() {
    registration::RegistrationBlock info;
    const auto bytes = StoredBinary(registration::kValueIDBase);
    if (bytes && bytes->size() == registration::RegistrationBlock::kSize)
        std::copy(bytes->begin(), bytes->end(), reinterpret_cast<char*>(info.Raw().data()));
    return info;
}

void SessionTest::SetUp() {
    ui::Options = registration::SettingsBlock{};
    FormTest::SetUp();
}

void SessionTest::Restart() {
    form->close();
    StartAgain();
}

void SessionTest::StartAgain() {
    form.reset();
    ui::Options = registration::SettingsBlock{};
    CreateForm(96);
}

void SessionTest::SearchFio(const char* utf8) {
    form->DBFIO->setText(QString::fromUtf8(utf8));
    form->btStartClick(form->btStart);
}

void SessionTest::WithAboutOpen(const std::function<void(dialogs::TForm2& about)>& inside) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        dialogs::TForm2* about = dialogs::Form2;
        if (!about) return;
        ran = true;
        inside(*about);
        if (about->isVisible()) about->OKBtn->click();
    });
    form->mmInfo_autor->Click();
    EXPECT_TRUE(ran);
    EXPECT_EQ(dialogs::Form2, nullptr);
}

}  // namespace uitest
