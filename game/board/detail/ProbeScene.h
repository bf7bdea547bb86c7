#pragma once
// A copy of the level state for weighing moves, under a scene that shows, counts and schedules
// nothing (no step started on the copy ever runs on) and with a random stream of its own.
#include <memory>

#include "game/board/BattleServices.h"
#include "game/board/BoardRandom.h"
#include "game/board/eliminateData.h"

namespace board::detail {

class ProbeScene final : public BattleServices {
public:
    std::optional<bool> checkSpace(std::optional<double>, std::optional<int>) override { return std::nullopt; }
    void checkAllElemGid() override {}
    void updateStep(int) override {}
    void updateScore(double) override {}
    void gameActionEvent(int, int) override {}
    void changeGameState(int) override {}
    void triggerComplete() override {}
    void updateAllMap() override {}
    void claerElem(int, int) override {}
    void onElimSpElem(int) override {}
    void triggerSpEff(const TriggerRecord&) override {}
    void shovelAction(std::shared_ptr<grid>, std::shared_ptr<grid>, std::function<void()>) override {}
    void updateElemNumView() override {}
    void beHitAction_boss() override {}
    void gameStop() override {}
    void exitGame() override {}
    void collectFlight(int, double, double, std::function<void()>) override {}
    void playEffById(const std::string&) override {}
    void delay(double, std::function<void()>) override {}
};

struct ProbeCopy {
    explicit ProbeCopy(const eliminateData& source);
    ProbeCopy(const ProbeCopy&) = delete;
    ProbeCopy& operator=(const ProbeCopy&) = delete;
    ProbeScene scene;
    SeededRandom random;
    std::unique_ptr<eliminateData> data;
};

} // namespace board::detail
