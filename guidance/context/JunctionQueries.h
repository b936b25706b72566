// What the guidance context itself asks of three of its layers while it finds the extent of a
// junction. The junction type, junction links and junction span layers implement these next to
// GuidanceLayer; the context finds them on the layers of those positions.
#pragma once

// The node at the end of the approach link and the junction type that selects the rule sequence.
class JunctionTypeQuery {
 public:
  virtual ~JunctionTypeQuery() = default;
  // Forgets the route links that the context skipped inside the junction.
  virtual void ClearInternalLinks() = 0;
  // Notes a route link that the context skipped inside the junction.
  virtual void AddInternalLink(int link) = 0;
  // The layer's status (2 calculated, 3 error, else not ready); on 2 the junction type.
  virtual int Calculate(int* type) = 0;
};

// The arms of the junction.
class JunctionInsideLinkSink {
 public:
  virtual ~JunctionInsideLinkSink() = default;
  // The link that the context found to lie inside the junction (kept across the layer's reset).
  virtual void SetInsideLink(int link) = 0;
};

// Whether the route's next link lies inside the junction.
class JunctionSpanQuery {
 public:
  virtual ~JunctionSpanQuery() = default;
  // The layer's status (2 calculated, 3 error, 1 waiting).
  virtual int Calculate() = 0;
  // True unless both end nodes of the next link belong to the junction.
  virtual bool IsOutsideJunction() = 0;
};
