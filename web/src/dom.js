// Building elements without markup strings: text is always text.

export function el(tag, attributes = {}, ...children) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'class') {
      element.className = value;
    } else if (value !== false && value !== null && value !== undefined) {
      element.setAttribute(name, value === true ? '' : String(value));
    }
  }
  element.append(...children.flat().filter((child) => child !== null && child !== undefined && child !== false));
  return element;
}

export function byId(id) {
  return document.getElementById(id);
}

// What a tap redraws is written only where it changed: even the same text
// written again, or an attribute set to the value it has, makes the
// browser lay the page out anew, which costs a phone's thread a good part
// of a tap's answer.
export function setText(element, text) {
  if (element.textContent !== text) {
    element.textContent = text;
  }
}

export function setHidden(element, hidden) {
  if (element.hidden !== hidden) {
    element.hidden = hidden;
  }
}

// The children of element as built from content by build(content),
// rebuilt only when content (a string or number) differs from what they
// were built from.
export function replaceChildrenOf(element, content, build) {
  if (element.skirmcastDrawn !== content) {
    element.skirmcastDrawn = content;
    element.replaceChildren(...build());
  }
}

// An element as patchChildrenOf draws it: a plain description, which a tap
// can make for every cell of the glance at a fraction of what real elements
// cost a phone's thread. Attributes as for el; children are descriptions
// and strings.
export function h(tag, attributes = {}, ...children) {
  const written = {};
  for (const [name, value] of Object.entries(attributes)) {
    if (value !== false && value !== null && value !== undefined) {
      written[name] = value === true ? '' : String(value);
    }
  }
  return { tag, attributes: written, children: describedChildren(children) };
}

// Children as h and patchChildrenOf take them: lists flattened, and null,
// undefined, false and empty texts left out.
function describedChildren(children) {
  return children.flat(Infinity).filter((child) => child !== null && child !== undefined && child !== false && child !== '');
}

// The children of element as described by build(content) (see h), drawn
// only when content (a string or number) differs from what they were drawn
// from, and then in place: an element drawn before keeps its node where it
// is still the same tag, and only the texts and attributes that differ are
// written, so that the browser lays out again only what changed. A tap
// shifts the next battles by one and counts the plan down: replaced whole,
// they made a phone lay out most of the page again on every tap. For
// children that hold no listeners.
export function patchChildrenOf(element, content, build) {
  if (element.skirmcastDrawn !== content) {
    element.skirmcastDrawn = content;
    patchChildren(element, describedChildren(build()));
  }
}

function make(described) {
  if (typeof described === 'string') {
    return document.createTextNode(described);
  }
  const element = document.createElement(described.tag);
  for (const [name, value] of Object.entries(described.attributes)) {
    element.setAttribute(name, value);
  }
  element.append(...described.children.map(make));
  element.skirmcastDescribed = described;
  return element;
}

function patchChildren(parent, described) {
  const old = parent.childNodes;
  if (old.length !== described.length) {
    parent.replaceChildren(...described.map(make));
    return;
  }
  described.forEach((next, i) => {
    const node = old[i];
    if (typeof next === 'string') {
      if (node.nodeType !== Node.TEXT_NODE) {
        parent.replaceChild(make(next), node);
      } else if (node.nodeValue !== next) {
        node.nodeValue = next;
      }
    } else if (node.skirmcastDescribed?.tag === next.tag) {
      patchElement(node, next);
    } else {
      parent.replaceChild(make(next), node);
    }
  });
}

function patchElement(element, next) {
  const before = element.skirmcastDescribed.attributes;
  element.skirmcastDescribed = next;
  for (const name of Object.keys(before)) {
    if (!(name in next.attributes)) {
      element.removeAttribute(name);
    }
  }
  for (const [name, value] of Object.entries(next.attributes)) {
    if (before[name] !== value) {
      element.setAttribute(name, value);
    }
  }
  patchChildren(element, next.children);
}
