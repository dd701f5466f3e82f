#pragma once

namespace game {

/// Registers the component types of the menus and the scene flow.
void RegisterMenuComponents();

}  // namespace game
