// The metafile renderer of the picture saves, through the GDI rendering the editor launch uses too.
#include "platform/gdi_metafile_renderer.h"

#include "platform/metafile_gdi.h"

namespace mirvane::win {

DibImage GdiMetafileRenderer::Render(const Metafile& metafile) const { return RenderMetafile(metafile); }

}  // namespace mirvane::win
