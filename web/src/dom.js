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

// The same for children that hold no listeners, redrawn in place: the
// nodes shaped as before (the same tag and number of children) are kept,
// and only the texts and attributes that differ are written, so that the
// browser lays out again only what changed. A tap shifts the next battles
// by one and counts the plan down: replaced whole, they made a phone lay
// out most of the page again on every tap.
export function patchChildrenOf(element, content, build) {
  if (element.skirmcastDrawn !== content) {
    element.skirmcastDrawn = content;
    patchChildren(element, build());
  }
}

function patchChildren(parent, children) {
  const fresh = children.map((child) => (typeof child === 'string' ? document.createTextNode(child) : child));
  const old = [...parent.childNodes];
  if (old.length !== fresh.length) {
    parent.replaceChildren(...fresh);
    return;
  }
  fresh.forEach((node, i) => {
    if (node.nodeName === old[i].nodeName && node.childNodes.length === old[i].childNodes.length) {
      patchNode(old[i], node);
    } else {
      parent.replaceChild(node, old[i]);
    }
  });
}

function patchNode(old, fresh) {
  if (old.nodeType !== Node.ELEMENT_NODE) {
    if (old.nodeValue !== fresh.nodeValue) {
      old.nodeValue = fresh.nodeValue;
    }
    return;
  }
  for (const name of old.getAttributeNames()) {
    if (!fresh.hasAttribute(name)) {
      old.removeAttribute(name);
    }
  }
  for (const name of fresh.getAttributeNames()) {
    const value = fresh.getAttribute(name);
    if (old.getAttribute(name) !== value) {
      old.setAttribute(name, value);
    }
  }
  patchChildren(old, [...fresh.childNodes]);
}
