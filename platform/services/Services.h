#pragma once
// Where the game finds its outside services. The start-up injects what the platform has; tests
// inject fakes. A service left out means the desktop path: no native call is made (the getters
// answer null), except audio, which falls back to NullAudio so callers never test for it.
// Injected services are shared: the holder keeps them alive until replaced or reset.
#include <memory>

namespace platform::services {

class Audio;
class NativeHost;
class Adverts;
class SocialLogin;
class CrashReporter;

class Services {
public:
    static Audio& audio();
    /// Null on the desktop: take the desktop path.
    static NativeHost* nativeHost();
    static Adverts* adverts();
    static SocialLogin* socialLogin();
    static CrashReporter* crashReporter();

    /// Null restores the default.
    static void setAudio(std::shared_ptr<Audio> audio);
    static void setNativeHost(std::shared_ptr<NativeHost> host);
    static void setAdverts(std::shared_ptr<Adverts> adverts);
    static void setSocialLogin(std::shared_ptr<SocialLogin> login);
    static void setCrashReporter(std::shared_ptr<CrashReporter> reporter);

    /// Test-only: drops every injected service.
    static void reset();
};

} // namespace platform::services
