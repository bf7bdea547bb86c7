/*
 * Keeps the injected services in one static holder, built on first use, that the getters and
 * setters go through. The getters share no ownership: a pointer or reference they return is good
 * only while something still holds that service, so fetch it again after a replacement.
 */
#include "platform/services/Services.h"

#include "platform/services/Adverts.h"
#include "platform/services/CrashReporter.h"
#include "platform/services/NativeHost.h"
#include "platform/services/NullAudio.h"
#include "platform/services/SocialLogin.h"

namespace platform::services {
namespace {

struct Held {
    std::shared_ptr<Audio> audio;
    std::shared_ptr<NativeHost> nativeHost;
    std::shared_ptr<Adverts> adverts;
    std::shared_ptr<SocialLogin> socialLogin;
    std::shared_ptr<CrashReporter> crashReporter;
};

Held& held()
{
    static Held h;
    return h;
}

NullAudio& nullAudio()
{
    static NullAudio a;
    return a;
}

} // namespace

Audio& Services::audio()
{
    if (auto& a = held().audio)
        return *a;
    return nullAudio();
}

NativeHost* Services::nativeHost() { return held().nativeHost.get(); }
Adverts* Services::adverts() { return held().adverts.get(); }
SocialLogin* Services::socialLogin() { return held().socialLogin.get(); }
CrashReporter* Services::crashReporter() { return held().crashReporter.get(); }

void Services::setAudio(std::shared_ptr<Audio> audio) { held().audio = std::move(audio); }
void Services::setNativeHost(std::shared_ptr<NativeHost> host) { held().nativeHost = std::move(host); }
void Services::setAdverts(std::shared_ptr<Adverts> adverts) { held().adverts = std::move(adverts); }
void Services::setSocialLogin(std::shared_ptr<SocialLogin> login) { held().socialLogin = std::move(login); }
void Services::setCrashReporter(std::shared_ptr<CrashReporter> reporter) { held().crashReporter = std::move(reporter); }

void Services::reset()
{
    // Releases the holder's share of each service; one that a test also holds lives on.
    held() = Held{};
    // The fallback is static too, so its state would carry over into the next test. Assigning in
    // place keeps references from audio() valid.
    nullAudio() = NullAudio{};
}

} // namespace platform::services
