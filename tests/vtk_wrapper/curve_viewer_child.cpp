// Child of the curve viewer test, run on a virtual display:
//   curve_viewer_child <library> <segment length> <x y z of each polyline point...>
// Hands VisualizeCurve the polyline and a length-subdividing spline filter. When the window's
// event loop is about to start, it reports on standard output what the window holds, then asks
// the window to close the way a window manager does (WM_DELETE_WINDOW from another X client).
// Its last line, "returned", shows that closing ended the call.
#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCardinalSpline.h>
#include <vtkCellArray.h>
#include <vtkGlyph3DMapper.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkSplineFilter.h>
#include <vtkVersionMacros.h>
#include <vtkXRenderWindowInteractor.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include <X11/Xlib.h>

#include "library_loader.h"

namespace {

// Maps a channel from 0..1 to 0..255, rounding to nearest: 0.5 gives 127.5 and so 128. Truncating
// could turn a colour stored as n / 255 into n - 1.
int byte(double channel) { return static_cast<int>(std::lround(channel * 255.0)); }

// Finishes the line that describe() began; endl also flushes it, so the text is out before the
// event loop blocks.
void describeColour(vtkProperty* property) {
  double rgb[3];
  property->GetColor(rgb);
  std::cout << ", colour " << byte(rgb[0]) << " " << byte(rgb[1]) << " " << byte(rgb[2]) << ", opacity "
            << property->GetOpacity() << std::endl;
}

// Prints one line per actor, chosen by the mapper's type. SafeDownCast yields null for a null
// pointer as well as for a wrong type, so an actor without a mapper reaches the last branch.
void describe(vtkActor* actor) {
  vtkMapper* mapper = actor->GetMapper();
  if (auto* glyphs = vtkGlyph3DMapper::SafeDownCast(mapper)) {
    // Input port 1 of a glyph mapper takes the shape to be copied, while port 0 takes the points
    // where the copies go.
    auto* sphere = vtkSphereSource::SafeDownCast(glyphs->GetInputAlgorithm(1, 0));
    if (!sphere) {
      std::cout << "glyphs that are not spheres";
    } else {
      std::cout << "spheres of radius " << sphere->GetRadius() << " (" << sphere->GetThetaResolution() << " x "
                << sphere->GetPhiResolution() << ")" << (glyphs->GetScaling() ? " scaled" : "") << " at "
                << glyphs->GetInput()->GetNumberOfPoints() << " points";
    }
  } else if (auto* lines = vtkPolyDataMapper::SafeDownCast(mapper)) {
    vtkPolyData* data = lines->GetInput();
    std::cout << data->GetNumberOfLines() << " polyline of " << data->GetNumberOfPoints() << " points";
  } else {
    std::cout << "an actor with a " << (mapper ? mapper->GetClassName() : "missing") << " mapper";
  }
  describeColour(actor->GetProperty());
}

void report(vtkRenderWindow* window) {
  // VTK hands out both X handles as void*. The display really is a pointer, whereas the window is
  // an integer id stored in one, hence the two kinds of cast.
  auto* display = static_cast<Display*>(window->GetGenericDisplayId());
  const auto id = reinterpret_cast<Window>(window->GetGenericWindowId());
  XWindowAttributes attributes;
  if (!display || !XGetWindowAttributes(display, id, &attributes)) {
    std::cout << "no window" << std::endl;
    return;
  }
  // IsViewable requires the window and its ancestors to be mapped, so a window created but not yet
  // mapped reads "not shown".
  std::cout << "window " << attributes.width << " x " << attributes.height
            << (attributes.map_state == IsViewable ? ", shown" : ", not shown") << std::endl;
  vtkRendererCollection* renderers = window->GetRenderers();
  // VTK collections keep their own cursor; without this reset the walk would start wherever an
  // earlier one stopped.
  renderers->InitTraversal();
  while (vtkRenderer* renderer = renderers->GetNextItem()) {
    vtkActorCollection* actors = renderer->GetActors();
    actors->InitTraversal();
    while (vtkActor* actor = actors->GetNextActor()) describe(actor);
  }
}

// What a window manager sends when the user closes the window.
void requestClose(vtkRenderWindow* window) {
  // A null name selects the display in the DISPLAY variable, the same server as the viewer's when
  // both rely on it.
  Display* other = XOpenDisplay(nullptr);
  if (!other) {
    std::cout << "no second X connection" << std::endl;
    std::exit(3);
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = reinterpret_cast<Window>(window->GetGenericWindowId());
  // Atoms belong to the server, not to a connection, so the numbers obtained here mean the same to
  // the window's owner.
  event.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
  // Format 32 makes receivers read the payload as the longs in data.l, where the protocol atom
  // comes first and a timestamp second.
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // which is the viewer.
  XSendEvent(other, event.xclient.window, False, NoEventMask, &event);
  // Closing also flushes the request buffer, so the event is sent without a separate XFlush.
  XCloseDisplay(other);
}

// The X interactor, with a look at the window before its event loop runs.
class ProbingInteractor : public vtkXRenderWindowInteractor {
 public:
  static ProbingInteractor* New();
  vtkTypeMacro(ProbingInteractor, vtkXRenderWindowInteractor);

 protected:
  // Reporting and the close request come before the base call because that call blocks until the
  // window is closed. The request waits in the viewer's event queue and is handled once the loop
  // reads it.
  void StartEventLoop() override {
    report(GetRenderWindow());
    std::cout << "closing" << std::endl;
    requestClose(GetRenderWindow());
    vtkXRenderWindowInteractor::StartEventLoop();
  }
};
vtkStandardNewMacro(ProbingInteractor);

// Makes every new vtkRenderWindowInteractor a ProbingInteractor.
class ProbeFactory : public vtkObjectFactory {
 public:
  static ProbeFactory* New();
  vtkTypeMacro(ProbeFactory, vtkObjectFactory);
  const char* GetVTKSourceVersion() override { return VTK_SOURCE_VERSION; }
  const char* GetDescription() override { return "curve viewer probe"; }

 protected:
  ProbeFactory() {
    // The 1 registers the override as enabled. The lambda returns a new object whose reference
    // passes to whoever asked for the interactor.
    RegisterOverride("vtkRenderWindowInteractor", "ProbingInteractor", "probe", 1,
                     []() -> vtkObject* { return ProbingInteractor::New(); });
  }
};
vtkStandardNewMacro(ProbeFactory);

}  // namespace

int main(int argc, char** argv) {
  using CurveViewer = void(const vtkSmartPointer<vtkPolyData>&, const vtkSmartPointer<vtkSplineFilter>&);
  // Coordinates must come in threes: two points make argc 3 + 6 = 9. Exit code 2 means bad usage,
  // 3 no second X connection and 4 a probe that didn't take effect.
  if (argc < 3 || (argc - 3) % 3 != 0) {
    std::cerr << "usage: curve_viewer_child <library> <segment length> <x y z>..." << std::endl;
    return 2;
  }
  qx::test::LoadedLibrary lib(argv[1]);
  // The name is the mangled C++ signature, so it and CurveViewer must change together whenever the
  // parameter types do.
  auto* visualizeCurve =
      lib.bind<CurveViewer>("_Z14VisualizeCurveRK15vtkSmartPointerI11vtkPolyDataERKS_I15vtkSplineFilterE");

  // Loading the library registered VTK's own interactor override; the probe takes its place.
  auto factory = vtkSmartPointer<ProbeFactory>::New();
  vtkObjectFactory::RegisterFactory(factory);
  // Switches off every registered override of this class, the probe's included, so the probe has
  // to be enabled again afterwards. In the reverse order it would end up disabled.
  vtkObjectFactory::SetAllEnableFlags(0, "vtkRenderWindowInteractor");
  factory->SetEnableFlag(1, "vtkRenderWindowInteractor", "ProbingInteractor");
  // Creates a throwaway interactor through the factories, as the library will, to stop early if
  // the close request would never be sent and the viewer would wait forever.
  if (!ProbingInteractor::SafeDownCast(vtkSmartPointer<vtkRenderWindowInteractor>::New())) {
    std::cerr << "the probe does not replace the interactor" << std::endl;
    return 4;
  }

  auto points = vtkSmartPointer<vtkPoints>::New();
  for (int k = 3; k + 2 < argc; k += 3)
    points->InsertNextPoint(std::stod(argv[k]), std::stod(argv[k + 1]), std::stod(argv[k + 2]));
  auto line = vtkSmartPointer<vtkCellArray>::New();
  // Opens one cell with its size declared in advance; exactly that many InsertCellPoint calls must
  // follow. Joining the points in a single cell makes them one polyline.
  line->InsertNextCell(points->GetNumberOfPoints());
  for (vtkIdType j = 0; j < points->GetNumberOfPoints(); ++j) line->InsertCellPoint(j);
  auto polyline = vtkSmartPointer<vtkPolyData>::New();
  polyline->SetPoints(points);
  polyline->SetLines(line);

  auto filter = vtkSmartPointer<vtkSplineFilter>::New();
  filter->SetInputData(polyline);
  filter->SetSpline(vtkSmartPointer<vtkCardinalSpline>::New());
  // Subdivides by length rather than by a fixed count: a polyline 10 long with segment length 2
  // gets about 5 pieces.
  filter->SetSubdivide(VTK_SUBDIVIDE_LENGTH);
  filter->SetLength(std::stod(argv[2]));

  visualizeCurve(polyline, filter);
  // Reached when the viewer call comes back, so a viewer that ignored the close request would
  // leave this line out.
  std::cout << "returned" << std::endl;
  return 0;
}
