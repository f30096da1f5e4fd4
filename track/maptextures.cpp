// Models: the map's textures for the race view, loaded from "textures\" into the 16 slots.
#include "pictures/pictures.h"
#include "track/models.h"

namespace Models {

void (*BeforeTextureLoad)(int I) = nullptr;

namespace {

// A slot without a texture: a 1 x 1 picture of its own whose one pixel is colour 0 and which has
// no smaller levels, released by ClearMapTxrs like any texture.
Pictures::PPicture Placeholder() {
  Pictures::PPicture P = Pictures::NewPicture();
  P->X = 1;
  P->Y = 1;
  P->OrdX = 0;
  P->OrdY = 0;
  P->Items = static_cast<Pictures::PArray>(Rtl::GetMem(1));
  P->Items[0] = 0;
  P->Items1[0] = P->Items;
  return P;
}

}  // namespace

void LoadMapTxrs() {
  // Textures still held from an earlier load are released first, so the heap balances.
  ClearMapTxrs();
  Longint total = 0;
  for (int i = 0; i < MaxTextures; ++i) {
    Pictures::PPicture& slot = Map.TxrLibrary[i];
    const std::string_view name = Map.TxrNames[i].View();
    Longint X = 0, Y = 0;
    bool loaded = false;
    // A name that is not plain (a path, a drive, "..") counts as empty: it names nothing here.
    if (!name.empty() && IsPlainName(name)) {
      Rtl::String file = Rtl::String("textures\\");
      file += name;
      if (Pictures::IsTexture(file, X, Y) && total <= 65536) {
        if (BeforeTextureLoad) BeforeTextureLoad(i);
        loaded = Pictures::LoadPicture(slot, file);
        if (loaded) {
          total += X * Y;
          Pictures::Picture8to7(slot);
          Pictures::MakePicture(slot);
        } else {
          // The record a failed load leaves keeps its pixel block; giving it the placeholder's
          // size would release the block with the wrong size later. It goes, and the slot gets
          // a placeholder of its own.
          Pictures::FreePicture(slot);
        }
      }
    }
    if (!loaded) slot = Placeholder();
  }
}

void ClearMapTxrs() {
  for (auto& slot : Map.TxrLibrary) Pictures::FreePicture(slot);
}

}  // namespace Models
