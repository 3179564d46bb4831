// The picture preview: a scroll box (GraPreview) holding the image (ImaGraphic) at its top-left corner.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "core/pictures/picture.h"
#include "ui/window.h"

namespace mirvane::win {

class PreviewPane : public Window {
 public:
  PreviewPane();
  ~PreviewPane() override;

  void Create(HWND parent, int id);
  HWND image() const;

  // The picture shown (owned by its list entry) and the image size: the
  // picture's own size at real size, or the fitted size. The scroll bars
  // follow the image.
  void ShowPicture(const Picture* picture, int width, int height);
  // ImaGraphic's visibility alone; hiding also lets go of the picture.
  void ShowImage();
  void HideImage();
  // The area a fitted picture may take: the client area without scroll bars.
  SIZE FitArea() const;

  std::function<void()> onImageClick;
  // Whether a picture handed over is still owned by its list entry: a capture
  // may drop the oldest entry, the one shown, without the view being refreshed.
  std::function<bool(const Picture*)> isPictureKept;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  class Image;
  void UpdateScrollBars();
  void Scroll(int bar, WPARAM wp);
  void PlaceImage();

  std::unique_ptr<Image> image_;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  int scrollX_ = 0;
  int scrollY_ = 0;
  bool updatingBars_ = false;
};

// The fitted size: the picture scaled to the preview, keeping its proportions,
// less a margin of 5 pixels. A picture without area keeps its own size.
SIZE FittedImageSize(int pictureWidth, int pictureHeight, int previewWidth, int previewHeight);

}  // namespace mirvane::win
