-- Links between the manual's Markdown pages become links between its HTML pages:
-- "backup.md#x" -> "backup.html#x", "../security.md" -> "security.html" (every page is
-- written into one folder).
function Link(link)
  if link.target:match("^%a[%w+.-]*:") then
    return nil
  end
  local page, anchor = link.target:match("^(.-)%.md(#?.*)$")
  if page then
    link.target = page:gsub("^.*/", "") .. ".html" .. anchor
    return link
  end
end
