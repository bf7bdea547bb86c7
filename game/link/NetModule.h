#pragma once
// Loading the net module: the reply notifier and the waiting mask are made anew. Start-up calls
// this before the registry makes the link's managers; tests call it to start clean.
namespace game {

void loadNetModule();

} // namespace game
