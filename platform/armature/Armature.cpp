/*
 * Plays movements from shared armature data as a small state machine driven by the scheduler.
 * play() records the movement and sets Starting; tick() then shows pictures, fires the frame
 * events between the old and the new time, and reports Start, End or EndLoop. Callbacks run in the
 * middle of a tick and may call play() or stop(), so tick() compares m_generation before it goes
 * on and gives up when it has moved. The movement and frame pointers aim into m_file, which the
 * node keeps alive.
 */
#include "platform/armature/Armature.h"

#include <algorithm>
#include <cmath>

#include "platform/armature/detail/ArmatureCache.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/scene/Director.h"

namespace platform {
namespace {

constexpr double kDefaultFallbackSeconds = 0.5;
// Float steps of 1/60 s must not miss an end that falls exactly on a tick.
constexpr double kTimeEpsilon = 1e-9;
constexpr const char* kUpdateKey = "armature";
constexpr const char* kExtension = ".arm.json";

double& fallbackSeconds()
{
    static double seconds = kDefaultFallbackSeconds;
    return seconds;
}

// "anim/x/x.ExportJson" becomes "anim/x/x". A dot in a folder name, or right after the last slash,
// does not start an extension, so "a.b/c" and "a/.c" stay whole.
std::string stripExtension(std::string_view file)
{
    std::string ref(file);
    if (ref.ends_with(kExtension))
        return ref.substr(0, ref.size() - std::string_view(kExtension).size());
    const auto slash = ref.rfind('/');
    const auto dot = ref.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        ref.resize(dot);
    return ref;
}

std::string lastComponent(std::string_view ref)
{
    const auto slash = ref.rfind('/');
    return std::string(slash == std::string_view::npos ? ref : ref.substr(slash + 1));
}

} // namespace

// "6001_card/tuzi" tries anim/animation/6001_card/tuzi.arm.json, then
// anim/6001_card/tuzi.arm.json, and the first that exists wins. A name already under anim/ is
// tried in that one place.
std::string Armature::resolveFile(std::string_view file)
{
    const std::string ref = stripExtension(file);
    if (ref.empty())
        return {};
    std::vector<std::string> candidates;
    if (ref.starts_with("anim/")) {
        candidates.push_back(ref + kExtension);
    } else {
        // The game names most armatures by their folder under anim/animation/.
        candidates.push_back("anim/animation/" + ref + kExtension);
        candidates.push_back("anim/" + ref + kExtension);
    }
    for (const auto& path : candidates) {
        if (Files::fileExists(path))
            return path;
    }
    return {};
}

void Armature::setFallbackSeconds(double seconds)
{
    fallbackSeconds() = std::isfinite(seconds) ? std::max(0.0, seconds) : kDefaultFallbackSeconds;
}

double Armature::getFallbackSeconds()
{
    return fallbackSeconds();
}

void Armature::resetCache()
{
    detail::ArmatureCache::getInstance().reset();
    fallbackSeconds() = kDefaultFallbackSeconds;
}

Armature::Armature(std::shared_ptr<const ArmatureFile> file, std::string name)
    : m_file(std::move(file))
    , m_name(std::move(name))
{
    if (m_file)
        m_data = m_file->findArmature(m_name);
    setName(m_name);
}

std::shared_ptr<Armature> Armature::create(std::string_view file, std::string_view name)
{
    const std::string armatureName = name.empty() ? lastComponent(stripExtension(file)) : std::string(name);
    const std::string path = resolveFile(file);
    if (path.empty()) {
        logError("armature \"" + std::string(file) + "\" (" + armatureName + "): no armature file under anim/");
        return std::make_shared<Armature>(nullptr, armatureName);
    }
    auto data = detail::ArmatureCache::getInstance().load(path);
    if (data && !data->findArmature(armatureName))
        logError("armature file \"" + path + "\" has no armature \"" + armatureName + "\"");
    return std::make_shared<Armature>(std::move(data), armatureName);
}

std::shared_ptr<Armature> Armature::createWithData(std::shared_ptr<const ArmatureFile> file, std::string_view name)
{
    if (!file || !file->findArmature(name))
        logError("armature \"" + std::string(name) + "\": no such armature in the data given");
    return std::make_shared<Armature>(std::move(file), std::string(name));
}

bool Armature::hasMovement(std::string_view movement) const
{
    return m_data && m_data->findMovement(movement);
}

void Armature::play(std::string_view movement, std::optional<bool> loop)
{
    // Tells a tick in progress, whose callback may have made this call, that its movement is gone.
    ++m_generation;
    m_movementName = std::string(movement);
    m_movement = m_data ? m_data->findMovement(movement) : nullptr;
    // With no armature at all the creation has already logged it, so movement names are reported
    // only when there is data to search.
    if (m_data && !m_movement && m_reported.insert(m_movementName).second)
        logError("armature \"" + m_name + "\" has no movement \"" + m_movementName + "\"");
    // A missing movement does not loop unless the caller asks for it, so by default it reaches
    // End.
    m_loop = loop.value_or(m_movement && m_movement->loop);
    m_state = State::Starting;
    m_elapsed = 0.0;
    m_frame = nullptr;

    auto& scheduler = Director::getInstance().getScheduler();
    // The first tick must come in a later frame than this call, whatever the frame step.
    m_playFrame = scheduler.getFrame();
    if (!scheduler.isScheduled(*this, kUpdateKey))
        scheduler.schedule(*this, kUpdateKey, [this](float) { tick(); });
}

// The scheduled tick stays and returns at once while Idle; the picture and the elapsed time are
// left as they are.
void Armature::stop()
{
    ++m_generation;
    m_state = State::Idle;
}

void Armature::setSpeedScale(float scale)
{
    m_speed = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
}

double Armature::movementSeconds() const
{
    return m_movement ? m_movement->duration : fallbackSeconds();
}

void Armature::emit(ArmatureMovementEvent event)
{
    if (m_onMovement) {
        const std::string name = m_movementName; // the callback may play another movement
        m_onMovement(*this, event, name);
    }
}

void Armature::fireFrameEvents(double from, double to, bool inclusive)
{
    if (!m_movement || !m_onFrameEvent)
        return;
    const std::uint64_t generation = m_generation;
    const auto* movement = m_movement;
    for (const auto& ev : movement->events) {
        // The window leaves out its start and takes in its end, so an event on a tick boundary
        // fires once: one at 0.2 fires in the tick that ends there, not in the next. With
        // inclusive the start counts too, which lets events at time 0 fire.
        const bool after = inclusive ? ev.at >= from - kTimeEpsilon : ev.at > from + kTimeEpsilon;
        if (after && ev.at <= to + kTimeEpsilon) {
            const std::string name = movement->name;
            m_onFrameEvent(*this, name, ev.name);
            if (m_generation != generation)
                return;
        }
    }
}

// Shows the last picture whose time has come: with pictures at 0, 0.2 and 0.4, time 0.3 gives the
// one at 0.2. Before the first picture's time the display is left as it was.
void Armature::showFrameAt(double at)
{
    if (!m_movement || m_movement->frames.empty())
        return;
    const ArmatureFrame* frame = nullptr;
    for (const auto& f : m_movement->frames) {
        if (f.at > at + kTimeEpsilon)
            break;
        frame = &f;
    }
    if (!frame || frame == m_frame)
        return;
    m_frame = frame;
    if (!m_display) {
        m_display = Sprite::create();
        addChild(m_display);
    }
    auto cached = m_pictures.find(frame->picture);
    // A failed lookup is stored as null too, so it is not tried again on this node.
    if (cached == m_pictures.end())
        cached = m_pictures.emplace(frame->picture, Sprite::resolveFrame(frame->picture)).first;
    if (cached->second) {
        m_display->setSpriteFrame(cached->second);
    } else {
        m_display->setSpriteFrame(SpriteFramePtr{});
        if (m_reported.insert("picture:" + frame->picture).second)
            logError("armature \"" + m_name + "\": no frame or picture \"" + frame->picture + "\"");
    }
    m_display->setPosition(frame->x, frame->y);
}

void Armature::tick()
{
    if (m_state == State::Idle)
        return;
    if (Director::getInstance().getScheduler().getFrame() <= m_playFrame)
        return;
    // Callbacks may remove or replace this node; keep it alive until the tick is done.
    const auto self = shared_from_this();
    const std::uint64_t generation = m_generation;

    double from = m_elapsed;
    bool inclusive = false;
    if (m_state == State::Starting) {
        m_state = State::Playing;
        showFrameAt(0.0);
        emit(ArmatureMovementEvent::Start);
        if (m_generation != generation)
            return;
        inclusive = true;
    }

    const double length = movementSeconds();
    double to = from + static_cast<double>(m_speed) * Scheduler::kTickSeconds;
    // A zero length fails this test on the first tick, so Start and the end come in the same tick,
    // with the events at 0 between them.
    if (to + kTimeEpsilon < length) {
        fireFrameEvents(from, to, inclusive);
        if (m_generation != generation)
            return;
        // Moved after the events, so a frame event callback still reads the time at which the tick
        // began.
        m_elapsed = to;
        showFrameAt(to);
        return;
    }

    fireFrameEvents(from, length, inclusive);
    if (m_generation != generation)
        return;
    if (!m_loop) {
        m_elapsed = length;
        showFrameAt(length);
        // Idle is set before End is reported, so the callback sees the figure stopped and a play()
        // inside it is not overwritten.
        m_state = State::Idle;
        emit(ArmatureMovementEvent::End);
        return;
    }
    // One wrap per tick at most: a huge speed skips loops rather than flooding END_LOOP.
    to = length > 0.0 ? std::fmod(to - length, length) : 0.0;
    // With length 0.5, a time of 1.75 passes the end by 1.25 and lands at 0.25 with a single
    // EndLoop.
    m_elapsed = to;
    m_frame = nullptr;
    showFrameAt(to);
    emit(ArmatureMovementEvent::EndLoop);
    if (m_generation != generation)
        return;
    // The stretch after the wrap includes 0, so events at the very start fire again in each loop.
    fireFrameEvents(0.0, to, true);
}

} // namespace platform
