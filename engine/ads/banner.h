#pragma once

#include "engine/ads/ad.h"

namespace engine::ads {

/// Banner sizes: the smart banner spans the screen's width.
enum class BannerSize { Smart };
/// Where a banner sits on the screen.
enum class BannerPosition { Top, Bottom };

/// A strip advert over the game. It appears by itself when a load completes; Show and Hide
/// switch it while loaded; Destroy removes it for good.
class Banner : public Ad {
  public:
    Banner(std::string unitId, BannerSize size, BannerPosition position);
    ~Banner() override;

    BannerSize size() const { return size_; }
    BannerPosition position() const { return position_; }
    /// Shows the loaded banner (a banner still loading shows when it arrives).
    void Show();
    /// Hides it until the next Show or load.
    void Hide();
    /// Removes it from the screen; it reports nothing more and cannot be loaded again.
    void Destroy();
    /// True while the strip is on screen.
    bool visible() const { return visible_; }

  protected:
    void LoadFinished(int ticket, bool ok, const std::string& message) override;

  private:
    void SetVisible(bool on);
    BannerSize size_;
    BannerPosition position_;
    bool wanted_ = true;  // Show/Hide since the last load
    bool visible_ = false;
};

}  // namespace engine::ads
